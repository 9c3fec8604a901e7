// The widget objects' names for Slate's visibility and child sizing, and the reply of their event
// handlers bound by name.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Geometry.h"
#include "Layout/Visibility.h"
#include "Types/SlateEnums.h"
#include "UObject/ScriptDelegates.h"
#include "SlateWrapperTypes.generated.h"

UENUM(BlueprintType)
enum class ESlateVisibility : uint8
{
	// Shown and hit-testable.
	Visible,
	// Not shown and takes no room.
	Collapsed,
	// Not shown but takes its room.
	Hidden,
	// Shown; neither it nor its children can be hit.
	HitTestInvisible,
	// Shown; it cannot be hit, its children can.
	SelfHitTestInvisible,
};

// How a box panel sizes a child along its direction.
USTRUCT(BlueprintType)
struct UMG_API FSlateChildSize
{
	GENERATED_BODY()

	FSlateChildSize() = default;
	explicit FSlateChildSize(ESlateSizeRule::Type InRule) : SizeRule(InRule) {}

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Value = 1.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ESlateSizeRule::Type> SizeRule = ESlateSizeRule::Fill;
};

// What a handler bound by name answers to a widget's event: Slate's reply, handled or not.
USTRUCT(BlueprintType)
struct UMG_API FEventReply
{
	GENERATED_BODY()

	FEventReply(bool bIsHandled = false) : NativeReply(bIsHandled ? FReply::Handled() : FReply::Unhandled()) {}

	FReply NativeReply;
};

// A widget's pointer event handed to a reflected function: the widget's geometry and the event.
DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(FEventReply, FOnPointerEvent, FGeometry, MyGeometry, const FPointerEvent&, MouseEvent);

namespace UWidgetVisibility
{
	UMG_API EVisibility ToSlate(ESlateVisibility Visibility);
	UMG_API ESlateVisibility FromSlate(const EVisibility& Visibility);
}
