// Widgets that only show: spacer, progress bar and circular throbber.
#include "Components/CircularThrobber.h"
#include "Components/ProgressBar.h"
#include "Components/Spacer.h"
#include "Widgets/Images/SThrobber.h"
#include "Widgets/Layout/SSpacer.h"
#include "Widgets/Notifications/SProgressBar.h"

// Three display-only UMG widgets are backed here by Slate widgets: the UObject keeps the settings,
// and its Slate widget is a view that can be dropped and built again. RebuildWidget creates that
// view bare, and SynchronizeProperties pushes the stored values into it. Setters check or store
// their input and then call SynchronizeProperties, which skips the Slate part while no view
// exists. After ReleaseSlateResources, setters therefore just record values for the next build.
DEFINE_LOG_CATEGORY_STATIC(LogUMGFeedback, Log, All);

namespace
{
	// Gate for float setters: NaN and infinity are logged under the What label, and the caller
	// keeps its former value. It has to run before a clamp, because ordered comparisons with NaN
	// are false and a clamp cannot be relied on to remove it.
	bool IsFiniteValue(float Value, const TCHAR* What)
	{
		if (FMath::IsFinite(Value))
		{
			return true;
		}
		UE_LOG(LogUMGFeedback, Warning, TEXT("%s: a value that is not finite was refused"), What);
		return false;
	}
}

// Spacer ---------------------------------------------------------------------------------------------

USpacer::USpacer()
{
	Visibility = ESlateVisibility::SelfHitTestInvisible;
}

TSharedRef<SWidget> USpacer::RebuildWidget()
{
	MySpacer = SNew(SSpacer);
	return MySpacer.ToSharedRef();
}

void USpacer::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MySpacer)
	{
		MySpacer->SetSize(Size);
	}
}

void USpacer::SetSize(FVector2D InSize)
{
	if (!IsFiniteValue(float(InSize.X), TEXT("Spacer size")) || !IsFiniteValue(float(InSize.Y), TEXT("Spacer size")))
	{
		return;
	}
	// Negative axes become 0 one by one, so (-5, 20) is stored as (0, 20).
	Size = FVector2D(FMath::Max(0.0, InSize.X), FMath::Max(0.0, InSize.Y));
	SynchronizeProperties();
}

void USpacer::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MySpacer.Reset();
}

// Progress bar ---------------------------------------------------------------------------------------

UProgressBar::UProgressBar() : WidgetStyle(FProgressBarStyle::GetDefault()) {}

TSharedRef<SWidget> UProgressBar::RebuildWidget()
{
	MyProgressBar = SNew(SProgressBar);
	return MyProgressBar.ToSharedRef();
}

void UProgressBar::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyProgressBar)
	{
		MyProgressBar->SetStyle(&WidgetStyle);
		MyProgressBar->SetBarFillType(BarFillType);
		// An unset percent puts the Slate bar in marquee mode. Percent itself is kept, so a bar at
		// 0.4 shows 0.4 again once marquee is switched off.
		MyProgressBar->SetPercent(bIsMarquee ? TOptional<float>() : TOptional<float>(Percent));
		MyProgressBar->SetFillColorAndOpacity(FSlateColor(FillColorAndOpacity));
		MyProgressBar->SetBorderPadding(BorderPadding);
	}
}

void UProgressBar::SetPercent(float InPercent)
{
	if (IsFiniteValue(InPercent, TEXT("Progress")))
	{
		// Progress out of range is clamped, not refused: 1.7 is stored as 1 and -0.2 as 0.
		Percent = FMath::Clamp(InPercent, 0.f, 1.f);
		SynchronizeProperties();
	}
}

void UProgressBar::SetIsMarquee(bool bInIsMarquee)
{
	bIsMarquee = bInIsMarquee;
	SynchronizeProperties();
}

void UProgressBar::SetFillColorAndOpacity(FLinearColor InColor)
{
	FillColorAndOpacity = InColor;
	SynchronizeProperties();
}

void UProgressBar::SetBarFillType(EProgressBarFillType::Type InBarFillType)
{
	BarFillType = InBarFillType;
	SynchronizeProperties();
}

void UProgressBar::SetWidgetStyle(const FProgressBarStyle& InStyle)
{
	WidgetStyle = InStyle;
	SynchronizeProperties();
}

void UProgressBar::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyProgressBar.Reset();
}

// Circular throbber ----------------------------------------------------------------------------------

UCircularThrobber::UCircularThrobber()
{
	Visibility = ESlateVisibility::SelfHitTestInvisible;
}

TSharedRef<SWidget> UCircularThrobber::RebuildWidget()
{
	MyCircularThrobber = SNew(SCircularThrobber);
	return MyCircularThrobber.ToSharedRef();
}

void UCircularThrobber::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyCircularThrobber)
	{
		MyCircularThrobber->SetNumPieces(NumberOfPieces);
		MyCircularThrobber->SetPeriod(Period);
		MyCircularThrobber->SetRadius(Radius);
		// A brush set to draw nothing is passed as no image; otherwise the throbber gets the
		// address of this object's own Image.
		MyCircularThrobber->SetPieceImage(Image.DrawAs == ESlateBrushDrawType::NoDrawType ? nullptr : &Image);
	}
}

void UCircularThrobber::SetNumberOfPieces(int32 InNumberOfPieces)
{
	// 0 becomes 1 and 100 becomes 64, so there is at least one piece to draw.
	NumberOfPieces = FMath::Clamp(InNumberOfPieces, 1, 64);
	SynchronizeProperties();
}

void UCircularThrobber::SetPeriod(float InPeriod)
{
	// Zero and negative periods are dropped without a log line, since only the finite test writes
	// one.
	if (IsFiniteValue(InPeriod, TEXT("Throbber period")) && InPeriod > 0.f)
	{
		Period = InPeriod;
		SynchronizeProperties();
	}
}

void UCircularThrobber::SetRadius(float InRadius)
{
	if (IsFiniteValue(InRadius, TEXT("Throbber radius")))
	{
		Radius = FMath::Max(0.f, InRadius);
		SynchronizeProperties();
	}
}

void UCircularThrobber::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	if (MyCircularThrobber)
	{
		// The Slate throbber may outlive this object: it must not keep pointing at its brush.
		MyCircularThrobber->SetPieceImage(nullptr);
	}
	MyCircularThrobber.Reset();
}
