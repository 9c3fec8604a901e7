// The widgets without children: text blocks, images and text boxes.
#include "Components/EditableTextBox.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Engine/Texture2D.h"
#include "Framework/Text/TextLayout.h"
#include "Materials/MaterialInterface.h"
#include "Styling/CoreStyle.h"
#include "UObject/WeakObjectPtr.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/Text/STextBlock.h"

// Text block ----------------------------------------------------------------------------------------

UTextBlock::UTextBlock() : Font(FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 24))
{
	// The text itself takes no pointer hits, so a label laid over a button does not swallow its
	// clicks.
	Visibility = ESlateVisibility::SelfHitTestInvisible;
}

TSharedRef<SWidget> UTextBlock::RebuildWidget()
{
	MyTextBlock = SNew(STextBlock);
	return MyTextBlock.ToSharedRef();
}

void UTextBlock::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	// Setters may run before the Slate widget exists; their values stay in the fields until a
	// later synchronization.
	if (!MyTextBlock)
	{
		return;
	}
	MyTextBlock->SetText(Text);
	MyTextBlock->SetFont(Font);
	MyTextBlock->SetColorAndOpacity(ColorAndOpacity);
	MyTextBlock->SetShadowOffset(ShadowOffset);
	MyTextBlock->SetShadowColorAndOpacity(ShadowColorAndOpacity);
	MyTextBlock->SetJustification(Justification.GetValue());
	MyTextBlock->SetAutoWrapText(AutoWrapText);
	// These three numbers are bounded on the way to Slate and not in their setters, so the fields
	// may hold out-of-range values. A wrap width or minimum width of -5 or NaN goes out as 0. A
	// line height of 0, -1 or NaN goes out as 1, while 1.2 passes unchanged.
	MyTextBlock->SetWrapTextAt(FMath::IsFinite(WrapTextAt) ? FMath::Max(0.f, WrapTextAt) : 0.f);
	MyTextBlock->SetMinDesiredWidth(FMath::IsFinite(MinDesiredWidth) ? FMath::Max(0.f, MinDesiredWidth) : 0.f);
	MyTextBlock->SetLineHeightPercentage(FMath::IsFinite(LineHeightPercentage) && LineHeightPercentage > 0.f ? LineHeightPercentage : 1.f);
	MyTextBlock->SetWrappingPolicy(WrappingPolicy);
	// Without a policy of its own, the block leaves the Slate widget's overflow setting alone.
	if (TextOverflowPolicy.IsSet())
	{
		MyTextBlock->SetOverflowPolicy(TextOverflowPolicy);
	}
}

void UTextBlock::SetText(FText InText)
{
	Text = InText;
	// Pushes just the text, so a label that changes often does not resend its font, colors and
	// wrapping each time.
	if (MyTextBlock)
	{
		MyTextBlock->SetText(Text);
	}
}

void UTextBlock::SetFont(FSlateFontInfo InFontInfo)
{
	Font = InFontInfo;
	SynchronizeProperties();
}

void UTextBlock::SetColorAndOpacity(FSlateColor InColorAndOpacity)
{
	ColorAndOpacity = InColorAndOpacity;
	SynchronizeProperties();
}

void UTextBlock::SetOpacity(float InOpacity)
{
	// Keeps the red, green and blue of the stored color and replaces its alpha. The result is
	// stored as a specified color, even if ColorAndOpacity followed the foreground color before.
	FLinearColor Color = ColorAndOpacity.GetSpecifiedColor();
	// 3 becomes 1 and -1 becomes 0. A value that is not finite gives full opacity, so a bad number
	// does not hide the text.
	Color.A = FMath::IsFinite(InOpacity) ? FMath::Clamp(InOpacity, 0.f, 1.f) : 1.f;
	SetColorAndOpacity(FSlateColor(Color));
}

void UTextBlock::SetShadowOffset(FVector2D InShadowOffset)
{
	ShadowOffset = InShadowOffset;
	SynchronizeProperties();
}

void UTextBlock::SetShadowColorAndOpacity(FLinearColor InShadowColorAndOpacity)
{
	ShadowColorAndOpacity = InShadowColorAndOpacity;
	SynchronizeProperties();
}

void UTextBlock::SetJustification(ETextJustify::Type InJustification)
{
	Justification = InJustification;
	SynchronizeProperties();
}

void UTextBlock::SetWrappingPolicy(ETextWrappingPolicy InWrappingPolicy)
{
	WrappingPolicy = InWrappingPolicy;
	SynchronizeProperties();
}

void UTextBlock::SetTextOverflowPolicy(ETextOverflowPolicy InOverflowPolicy)
{
	TextOverflowPolicy = InOverflowPolicy;
	SynchronizeProperties();
}

void UTextBlock::SetAutoWrapText(bool InAutoTextWrap)
{
	AutoWrapText = InAutoTextWrap;
	SynchronizeProperties();
}

void UTextBlock::SetWrapTextAt(float InWrapTextAt)
{
	// Stored as given; the lower bound is applied in SynchronizeProperties.
	WrapTextAt = InWrapTextAt;
	SynchronizeProperties();
}

void UTextBlock::SetMinDesiredWidth(float InMinDesiredWidth)
{
	MinDesiredWidth = InMinDesiredWidth;
	SynchronizeProperties();
}

void UTextBlock::SetLineHeightPercentage(float InLineHeightPercentage)
{
	LineHeightPercentage = InLineHeightPercentage;
	SynchronizeProperties();
}

int32 UTextBlock::GetNumLines() const
{
	// Counts the lines of the current Slate layout. A result of 0 can simply mean that there is no
	// Slate widget, so it does not prove that the text is empty.
	return MyTextBlock ? MyTextBlock->GetTextLayout().GetNumLines() : 0;
}

void UTextBlock::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyTextBlock.Reset();
}

// Image ---------------------------------------------------------------------------------------------

TSharedRef<SWidget> UImage::RebuildWidget()
{
	MyImage = SNew(SImage);
	return MyImage.ToSharedRef();
}

void UImage::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyImage)
	{
		// Slate gets the address of this object's Brush, not a copy, which is why
		// ReleaseSlateResources has to take it back.
		MyImage->SetImage(&Brush);
		MyImage->SetColorAndOpacity(ColorAndOpacity);
		MyImage->SetDesiredSizeOverride(DesiredSizeOverride);
	}
}

void UImage::SetBrush(const FSlateBrush& InBrush)
{
	Brush = InBrush;
	SynchronizeProperties();
}

void UImage::SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize)
{
	// The resource is replaced even by null, which removes the texture. ImageSize changes only
	// with a real texture and bMatchSize: a 256 by 128 texture then gives (256, 128), and
	// otherwise the earlier size stays.
	Brush.ResourceObject = Texture;
	if (Texture && bMatchSize)
	{
		Brush.ImageSize = FVector2D(Texture->GetSizeX(), Texture->GetSizeY());
	}
	SynchronizeProperties();
}

void UImage::SetBrushFromMaterial(UMaterialInterface* Material)
{
	// ImageSize is left as it was, so a size taken from an earlier texture still applies to the
	// material.
	Brush.ResourceObject = Material;
	SynchronizeProperties();
}

void UImage::SetBrushResourceObject(UObject* ResourceObject)
{
	Brush.ResourceObject = ResourceObject;
	SynchronizeProperties();
}

void UImage::SetBrushTintColor(FSlateColor TintColor)
{
	Brush.TintColor = TintColor;
	SynchronizeProperties();
}

void UImage::SetDesiredSizeOverride(FVector2D DesiredSize)
{
	// A size with a NaN axis clears the override instead of being refused, so an earlier override
	// is lost as well.
	DesiredSizeOverride = DesiredSize.ContainsNaN() ? TOptional<FVector2D>() : TOptional<FVector2D>(DesiredSize);
	SynchronizeProperties();
}

void UImage::SetColorAndOpacity(FLinearColor InColorAndOpacity)
{
	ColorAndOpacity = InColorAndOpacity;
	SynchronizeProperties();
}

void UImage::SetOpacity(float InOpacity)
{
	// A value that is not finite gives full opacity and does not keep the earlier alpha.
	ColorAndOpacity.A = FMath::IsFinite(InOpacity) ? FMath::Clamp(InOpacity, 0.f, 1.f) : 1.f;
	SynchronizeProperties();
}

void UImage::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	if (MyImage)
	{
		// The Slate image may outlive this object: it must not keep pointing at its brush.
		MyImage->SetImage(nullptr);
	}
	MyImage.Reset();
}

// Text box ------------------------------------------------------------------------------------------

UEditableTextBox::UEditableTextBox()
	: WidgetStyle(FEditableTextBoxStyle::GetDefault())
{
}

TSharedRef<SWidget> UEditableTextBox::RebuildWidget()
{
	// The Slate box may call back after this object is gone; the weak pointer then resolves to
	// null and the event is dropped.
	const TWeakObjectPtr<UEditableTextBox> Self(this);
	MyEditableTextBlock = SNew(SEditableTextBox)
		.VirtualKeyboardTrigger(VirtualKeyboardTrigger)
		.OnTextChanged_Lambda([Self](const FText& InText) {
			if (UEditableTextBox* Box = Self.Get())
			{
				// SynchronizeProperties sets Text on the box, so without this copy a later setter
				// call would wipe out what the user has typed. It comes before the broadcast so
				// that handlers may call such setters.
				Box->Text = InText;
				Box->OnTextChanged.Broadcast(InText);
			}
		})
		.OnTextCommitted_Lambda([Self](const FText& InText, ETextCommit::Type CommitMethod) {
			if (UEditableTextBox* Box = Self.Get())
			{
				Box->Text = InText;
				Box->OnTextCommitted.Broadcast(InText, CommitMethod);
			}
		});
	return MyEditableTextBlock.ToSharedRef();
}

void UEditableTextBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetStyle(&WidgetStyle);
		// The font comes from the text style nested in WidgetStyle and is set after the style, so
		// it has the last word.
		MyEditableTextBlock->SetFont(WidgetStyle.TextStyle.Font);
		MyEditableTextBlock->SetText(Text);
		MyEditableTextBlock->SetHintText(HintText);
		MyEditableTextBlock->SetIsReadOnly(IsReadOnly);
		MyEditableTextBlock->SetIsPassword(IsPassword);
		MyEditableTextBlock->SetJustification(Justification.GetValue());
		// Also given at construction; repeated here so that a later change reaches a box that
		// already exists.
		MyEditableTextBlock->SetVirtualKeyboardTrigger(VirtualKeyboardTrigger);
		MyEditableTextBlock->SetClearKeyboardFocusOnCommit(ClearKeyboardFocusOnCommit);
	}
}

FText UEditableTextBox::GetText() const
{
	return MyEditableTextBlock ? MyEditableTextBlock->GetText() : Text;
}

void UEditableTextBox::SetText(FText InText)
{
	Text = InText;
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetText(Text);
	}
}

void UEditableTextBox::SetHintText(FText InText)
{
	HintText = InText;
	SynchronizeProperties();
}

void UEditableTextBox::SetIsReadOnly(bool bReadOnly)
{
	IsReadOnly = bReadOnly;
	SynchronizeProperties();
}

void UEditableTextBox::SetIsPassword(bool bIsPassword)
{
	IsPassword = bIsPassword;
	SynchronizeProperties();
}

void UEditableTextBox::SetJustification(ETextJustify::Type InJustification)
{
	Justification = InJustification;
	SynchronizeProperties();
}

void UEditableTextBox::SetError(FText InError)
{
	// The error lives only in the Slate box: it is dropped if there is none, and it is not
	// restored after a rebuild.
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetError(InError);
	}
}

void UEditableTextBox::SetWidgetStyle(const FEditableTextBoxStyle& InWidgetStyle)
{
	WidgetStyle = InWidgetStyle;
	// Sends the style and font by themselves, so the text, hint and flags are not written to the
	// box again.
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetStyle(&WidgetStyle);
		MyEditableTextBlock->SetFont(WidgetStyle.TextStyle.Font);
	}
}

void UEditableTextBox::ClearError()
{
	// Goes through SetError, so it too does nothing without a Slate box.
	SetError(FText::GetEmpty());
}

void UEditableTextBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	// From here on GetText answers from Text, which the callbacks kept up to date, so typed text
	// carries over to the next build.
	MyEditableTextBlock.Reset();
}
