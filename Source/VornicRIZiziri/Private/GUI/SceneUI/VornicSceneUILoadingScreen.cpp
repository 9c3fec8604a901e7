#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"

#include "Components/Border.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Internationalization/StringTable.h"

namespace
{
	const FName ViewerTextTable(TEXT("/Game/StringTables/NewStrings.NewStrings"));

	FString ShownText(const FString& KeyOrText)
	{
		FString Text;
		const FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(ViewerTextTable, EStringTableLoadingPolicy::FindOrLoad);
		if (!KeyOrText.IsEmpty() && Table.IsValid() && Table->GetSourceString(KeyOrText, Text))
		{
			return Text;
		}
		return KeyOrText;
	}
}

void UVornicSceneUILoadingScreen::BuildLayout()
{
	UVerticalBox* Column = MakeWidget<UVerticalBox>(TEXT("LoadingColumn"));
	UBorder* Track = MakeWidget<UBorder>(TEXT("BarTrack"));
	BarFill = MakeWidget<USizeBox>(TEXT("BarFill"));
	UBorder* Fill = MakeWidget<UBorder>(TEXT("BarFillColor"));
	StatusLabel = MakeWidget<UTextBlock>(TEXT("StatusLabel"));
	PercentLabel = MakeWidget<UTextBlock>(TEXT("PercentLabel"));
	ItemsLabel = MakeWidget<UTextBlock>(TEXT("ItemsLabel"));
	if (!Column || !Track || !BarFill || !Fill || !StatusLabel || !PercentLabel || !ItemsLabel)
	{
		return;
	}
	WidgetTree->RootWidget = Column;
	Track->SetBrushColor(FLinearColor(1.0f, 1.0f, 1.0f, 0.12f));
	Fill->SetBrushColor(FLinearColor(0.16f, 0.55f, 1.0f, 1.0f));
	BarFill->SetHeightOverride(6.0f);
	BarFill->AddChild(Fill);
	Track->AddChild(BarFill);
	Column->AddChild(Track);
	Column->AddChild(PercentLabel);
	Column->AddChild(StatusLabel);
	Column->AddChild(ItemsLabel);
	Refresh();
}

void UVornicSceneUILoadingScreen::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	const float Delta = FMath::IsFinite(InDeltaTime) ? FMath::Max(0.0f, InDeltaTime) : 0.0f;
	AnimTime += Delta;
	// The drawn bar eases towards the reported value.
	DisplayedProgress = FMath::FInterpTo(DisplayedProgress, TargetProgress, Delta, 8.0f);
	Refresh();
}

void UVornicSceneUILoadingScreen::SetProgress(float Percent)
{
	TargetProgress = FMath::IsFinite(Percent) ? FMath::Clamp(Percent, 0.0f, 100.0f) : 0.0f;
	if (TargetProgress < DisplayedProgress)
	{
		DisplayedProgress = TargetProgress;
	}
	Refresh();
}

void UVornicSceneUILoadingScreen::SetStatusText(const FString& Text)
{
	StatusText = Text;
	Refresh();
}

void UVornicSceneUILoadingScreen::SetItemCounts(int32 Done, int32 Total, const FString& Unit)
{
	LoadedItems = Done;
	TotalItems = Total;
	ItemUnit = Unit;
	Refresh();
}

void UVornicSceneUILoadingScreen::SetIndeterminate(bool bInIndeterminate)
{
	bIndeterminate = bInIndeterminate;
	Refresh();
}

FString UVornicSceneUILoadingScreen::GetShownStatus() const
{
	return StatusLabel ? StatusLabel->GetText().ToString() : FString();
}

FString UVornicSceneUILoadingScreen::GetShownPercent() const
{
	return PercentLabel && PercentLabel->IsVisible() ? PercentLabel->GetText().ToString() : FString();
}

FString UVornicSceneUILoadingScreen::GetShownItems() const
{
	return ItemsLabel ? ItemsLabel->GetText().ToString() : FString();
}

void UVornicSceneUILoadingScreen::Refresh()
{
	if (BarFill)
	{
		// An indeterminate bar is a quarter of the track that slides to and fro.
		const float Fraction = bIndeterminate ? 0.25f : DisplayedProgress / 100.0f;
		BarFill->SetWidthOverride(BarWidth * FMath::Clamp(Fraction, 0.0f, 1.0f));
		BarFill->SetRenderTranslation(FVector2D(bIndeterminate ? BarWidth * 0.375 * (1.0 + FMath::Sin(AnimTime * 3.0f)) : 0.0, 0.0));
	}
	if (PercentLabel)
	{
		PercentLabel->SetText(FText::FromString(FString::Printf(TEXT("%d%%"), FMath::RoundToInt(TargetProgress))));
		PercentLabel->SetVisibility(bIndeterminate ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	if (StatusLabel)
	{
		StatusLabel->SetText(FText::FromString(ShownText(StatusText)));
	}
	if (ItemsLabel)
	{
		FString Items;
		if (LoadedItems != 0 || TotalItems != 0 || !ItemUnit.IsEmpty())
		{
			Items = FString::Printf(TEXT("%d / %d"), LoadedItems, TotalItems);
			if (!ItemUnit.IsEmpty())
			{
				Items += TEXT(" ") + ItemUnit;
			}
		}
		ItemsLabel->SetText(FText::FromString(Items));
	}
}
