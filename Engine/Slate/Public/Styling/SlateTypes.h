// The looks of the standard widgets: brushes, colours, paddings and fonts per state. Defaults are
// plain flat looks (FCoreStyle gives them).
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Fonts/SlateFontInfo.h"
#include "Layout/Margin.h"
#include "Styling/SlateBrush.h"
#include "Styling/SlateColor.h"
#include "Types/SlateEnums.h"
#include "SlateTypes.generated.h"

USTRUCT(BlueprintType)
struct SLATE_API FTextBlockStyle
{
	GENERATED_BODY()
	FTextBlockStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateFontInfo Font;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor ColorAndOpacity;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D ShadowOffset = FVector2D(0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor ShadowColorAndOpacity = FLinearColor(0.f, 0.f, 0.f, 1.f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor SelectedBackgroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor HighlightColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush StrikeBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UnderlineBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	ETextTransformPolicy TransformPolicy = ETextTransformPolicy::None;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	ETextOverflowPolicy OverflowPolicy = ETextOverflowPolicy::Clip;

	FTextBlockStyle& SetFont(const FSlateFontInfo& InFont) { Font = InFont; return *this; }
	FTextBlockStyle& SetFontSize(float InSize) { Font.Size = InSize; return *this; }
	FTextBlockStyle& SetColorAndOpacity(const FSlateColor& InColor) { ColorAndOpacity = InColor; return *this; }
	FTextBlockStyle& SetShadowOffset(const FVector2D& InOffset) { ShadowOffset = InOffset; return *this; }
	FTextBlockStyle& SetShadowColorAndOpacity(const FLinearColor& InColor) { ShadowColorAndOpacity = InColor; return *this; }
	static const FTextBlockStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FButtonStyle
{
	GENERATED_BODY()
	FButtonStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush Normal;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush Hovered;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush Pressed;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush Disabled;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor NormalForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor HoveredForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor PressedForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor DisabledForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin NormalPadding;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin PressedPadding;

	FButtonStyle& SetNormal(const FSlateBrush& In) { Normal = In; return *this; }
	FButtonStyle& SetHovered(const FSlateBrush& In) { Hovered = In; return *this; }
	FButtonStyle& SetPressed(const FSlateBrush& In) { Pressed = In; return *this; }
	FButtonStyle& SetDisabled(const FSlateBrush& In) { Disabled = In; return *this; }
	FButtonStyle& SetNormalPadding(const FMargin& In) { NormalPadding = In; return *this; }
	FButtonStyle& SetPressedPadding(const FMargin& In) { PressedPadding = In; return *this; }
	static const FButtonStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FCheckBoxStyle
{
	GENERATED_BODY()
	FCheckBoxStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateCheckBoxType::Type> CheckBoxType = ESlateCheckBoxType::CheckBox;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UncheckedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UncheckedHoveredImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UncheckedPressedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush CheckedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush CheckedHoveredImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush CheckedPressedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UndeterminedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UndeterminedHoveredImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush UndeterminedPressedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundHoveredImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundPressedImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin Padding;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor ForegroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor HoveredForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor PressedForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor CheckedForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor CheckedHoveredForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor CheckedPressedForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor UndeterminedForeground;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor BorderBackgroundColor;
	static const FCheckBoxStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FScrollBarStyle
{
	GENERATED_BODY()
	FScrollBarStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HorizontalBackgroundImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush VerticalBackgroundImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush VerticalTopSlotImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HorizontalTopSlotImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush VerticalBottomSlotImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HorizontalBottomSlotImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush NormalThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HoveredThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush DraggedThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Thickness = 8.f;

	FScrollBarStyle& SetNormalThumbImage(const FSlateBrush& In) { NormalThumbImage = In; return *this; }
	FScrollBarStyle& SetHoveredThumbImage(const FSlateBrush& In) { HoveredThumbImage = In; return *this; }
	FScrollBarStyle& SetDraggedThumbImage(const FSlateBrush& In) { DraggedThumbImage = In; return *this; }
	static const FScrollBarStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FScrollBoxStyle
{
	GENERATED_BODY()
	FScrollBoxStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush TopShadowBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BottomShadowBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush LeftShadowBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush RightShadowBrush;
	static const FScrollBoxStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FEditableTextStyle
{
	GENERATED_BODY()
	FEditableTextStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateFontInfo Font;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor ColorAndOpacity;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageSelected;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageComposing;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush CaretImage;
	static const FEditableTextStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FEditableTextBoxStyle
{
	GENERATED_BODY()
	FEditableTextBoxStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageNormal;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageHovered;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageFocused;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImageReadOnly;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin Padding;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FTextBlockStyle TextStyle;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor ForegroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor BackgroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor ReadOnlyForegroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateColor FocusedForegroundColor;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FScrollBarStyle ScrollBarStyle;

	FEditableTextBoxStyle& SetFont(const FSlateFontInfo& InFont) { TextStyle.Font = InFont; return *this; }
	static const FEditableTextBoxStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FSliderStyle
{
	GENERATED_BODY()
	FSliderStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush NormalBarImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HoveredBarImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush DisabledBarImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush NormalThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush HoveredThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush DisabledThumbImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BarThickness = 2.f;
	static const FSliderStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FProgressBarStyle
{
	GENERATED_BODY()
	FProgressBarStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush BackgroundImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush FillImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush MarqueeImage;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool EnableFillAnimation = false;
	static const FProgressBarStyle& GetDefault();
};

USTRUCT(BlueprintType)
struct SLATE_API FTableRowStyle
{
	GENERATED_BODY()
	FTableRowStyle();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush SelectorFocusedBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush ActiveHoveredBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush ActiveBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush InactiveHoveredBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush InactiveBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush EvenRowBackgroundHoveredBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush EvenRowBackgroundBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush OddRowBackgroundHoveredBrush;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FSlateBrush OddRowBackgroundBrush;
	static const FTableRowStyle& GetDefault();
};
