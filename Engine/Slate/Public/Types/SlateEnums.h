// Layout and behaviour choices of UI widgets: alignment in slots, orientation, text justification,
// wrapping and commit causes, button click methods, navigation, clipping, flow direction, check-box
// states, stretching and the other small enumerations that widget properties are made of.
#pragma once

#include "CoreMinimal.h"
#include "SlateEnums.generated.h"

UENUM(BlueprintType)
namespace ETextJustification
{
	enum Type : int
	{
		Left,
		Center,
		Right,
	};
}

UENUM(BlueprintType)
enum EHorizontalAlignment : int
{
	HAlign_Fill,
	HAlign_Left,
	HAlign_Center,
	HAlign_Right,
};

UENUM(BlueprintType)
enum EVerticalAlignment : int
{
	VAlign_Fill,
	VAlign_Top,
	VAlign_Center,
	VAlign_Bottom,
};

UENUM(BlueprintType)
enum EOrientation : int
{
	Orient_Horizontal,
	Orient_Vertical,
};

// How a text's lines are placed in their box. The invariant choices ignore the flow direction.
UENUM(BlueprintType)
namespace ETextJustify
{
	enum Type : int
	{
		Left,
		Center,
		Right,
		InvariantLeft,
		InvariantRight,
	};
}

UENUM(BlueprintType)
enum class ETextWrappingPolicy : uint8
{
	// Lines break at break opportunities (spaces, after hyphens, between ideographs).
	DefaultWrapping,
	// A word longer than the line is broken between characters.
	AllowPerCharacterWrapping,
};

UENUM(BlueprintType)
enum class ETextOverflowPolicy : uint8
{
	Clip,
	Ellipsis,
	MultilineEllipsis,
};

UENUM(BlueprintType)
enum class ETextTransformPolicy : uint8
{
	None,
	ToLower,
	ToUpper,
};

UENUM(BlueprintType)
enum class ETextFlowDirection : uint8
{
	Auto,
	LeftToRight,
	RightToLeft,
	Culture,
};

// Why an editable text's content was committed.
UENUM(BlueprintType)
namespace ETextCommit
{
	enum Type : int
	{
		Default,
		OnEnter,
		OnUserMovedFocus,
		OnCleared,
	};
}

UENUM(BlueprintType)
namespace ESelectInfo
{
	enum Type : int
	{
		OnKeyPress,
		OnNavigation,
		OnMouseClick,
		Direct,
	};
}

// When a pointer press on a button counts as a click.
UENUM(BlueprintType)
namespace EButtonClickMethod
{
	enum Type : int
	{
		// Pressed and released over the button.
		DownAndUp,
		// Clicked on press.
		MouseDown,
		// Clicked on release over the button, even when the press started elsewhere.
		MouseUp,
		// Pressed and released without the pointer moving (a drag does not click).
		PreciseClick,
	};
}

UENUM(BlueprintType)
namespace EButtonTouchMethod
{
	enum Type : int
	{
		DownAndUp,
		Down,
		// Tapped without moving; a drag scrolls the surrounding scroll box instead.
		PreciseTap,
	};
}

UENUM(BlueprintType)
namespace EButtonPressMethod
{
	enum Type : int
	{
		DownAndUp,
		ButtonPress,
		ButtonRelease,
	};
}

UENUM(BlueprintType)
enum class EConsumeMouseWheel : uint8
{
	WhenScrollingPossible,
	Always,
	Never,
};

UENUM(BlueprintType)
enum class EAllowOverscroll : uint8
{
	Yes,
	No,
};

UENUM(BlueprintType)
enum class EDescendantScrollDestination : uint8
{
	IntoView,
	TopOrLeft,
	Center,
	BottomOrRight,
};

// Directions and steps of keyboard and gamepad navigation.
UENUM(BlueprintType)
enum class EUINavigation : uint8
{
	Left,
	Right,
	Up,
	Down,
	Next,
	Previous,
	Num UMETA(Hidden),
	Invalid UMETA(Hidden),
};

UENUM(BlueprintType)
enum class EUINavigationRule : uint8
{
	Escape,
	Explicit,
	Wrap,
	Stop,
	Custom,
	CustomBoundary,
	Invalid UMETA(Hidden),
};

UENUM(BlueprintType)
enum class ENavigationGenesis : uint8
{
	Keyboard,
	Controller,
	User,
};

UENUM(BlueprintType)
enum class EWidgetClipping : uint8
{
	Inherit,
	ClipToBounds,
	ClipToBoundsWithoutIntersecting,
	ClipToBoundsAlways,
	OnDemand,
};

UENUM(BlueprintType)
enum class EFlowDirection : uint8
{
	LeftToRight,
	RightToLeft,
};

UENUM(BlueprintType)
enum class EFlowDirectionPreference : uint8
{
	Inherit,
	// Follows the current culture: right to left for cultures written that way.
	Culture,
	LeftToRight,
	RightToLeft,
};

UENUM(BlueprintType)
enum class EWidgetPixelSnapping : uint8
{
	Inherit,
	SnapToPixel,
	Disabled,
};

UENUM(BlueprintType)
enum class ECheckBoxState : uint8
{
	Unchecked,
	Checked,
	Undetermined,
};

UENUM(BlueprintType)
namespace ESlateCheckBoxType
{
	enum Type : int
	{
		CheckBox,
		ToggleButton,
	};
}

UENUM(BlueprintType)
namespace EVirtualKeyboardType
{
	enum Type : int
	{
		Default,
		Number,
		Web,
		Email,
		Password,
		AlphaNumeric,
	};
}

UENUM(BlueprintType)
enum class EVirtualKeyboardDismissAction : uint8
{
	TextChangeOnDismiss,
	TextCommitOnAccept,
	TextCommitOnDismiss,
};

UENUM(BlueprintType)
enum EMenuPlacement : int
{
	MenuPlacement_BelowAnchor,
	MenuPlacement_CenteredBelowAnchor,
	MenuPlacement_BelowRightAnchor,
	MenuPlacement_ComboBox,
	MenuPlacement_ComboBoxRight,
	MenuPlacement_MenuRight,
	MenuPlacement_AboveAnchor,
	MenuPlacement_CenteredAboveAnchor,
	MenuPlacement_AboveRightAnchor,
	MenuPlacement_MenuLeft,
	MenuPlacement_Center,
	MenuPlacement_RightLeftCenter,
	MenuPlacement_MatchBottomLeft,
};

UENUM(BlueprintType)
namespace ESelectionMode
{
	enum Type : int
	{
		None,
		Single,
		SingleToggle,
		Multi,
	};
}

// How a scale box fits its content.
UENUM(BlueprintType)
namespace EStretch
{
	enum Type : int
	{
		None,
		Fill,
		ScaleToFit,
		ScaleToFitX,
		ScaleToFitY,
		ScaleToFill,
		ScaleBySafeZone,
		UserSpecified,
		UserSpecifiedWithClipping,
	};
}

UENUM(BlueprintType)
namespace EStretchDirection
{
	enum Type : int
	{
		Both,
		DownOnly,
		UpOnly,
	};
}

UENUM(BlueprintType)
namespace EProgressBarFillType
{
	enum Type : int
	{
		LeftToRight,
		RightToLeft,
		FillFromCenter,
		FillFromCenterHorizontal,
		FillFromCenterVertical,
		TopToBottom,
		BottomToTop,
	};
}

UENUM(BlueprintType)
namespace EProgressBarFillStyle
{
	enum Type : int
	{
		Mask,
		Scale,
	};
}

// How a box slot takes its share of the panel's length.
UENUM(BlueprintType)
namespace ESlateSizeRule
{
	enum Type : int
	{
		Automatic,
		Fill,
	};
}

UENUM(BlueprintType)
enum class EScrollWhenFocusChanges : uint8
{
	NoScroll,
	InstantScroll,
	AnimatedScroll,
};

UENUM(BlueprintType)
enum class ETextShapingMethod : uint8
{
	Auto,
	KerningOnly,
	FullShaping,
	Simple,
};

UENUM(BlueprintType)
enum class ESlateColorStylingMode : uint8
{
	UseColor_Specified,
	UseColor_ColorTable,
	UseColor_Foreground,
	UseColor_Foreground_Subdued,
	UseColor_UseStyle,
};
