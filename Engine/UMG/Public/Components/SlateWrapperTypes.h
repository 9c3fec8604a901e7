// The widget objects' names for Slate's visibility and child sizing.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Layout/Visibility.h"
#include "Types/SlateEnums.h"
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

namespace UWidgetVisibility
{
	UMG_API EVisibility ToSlate(ESlateVisibility Visibility);
	UMG_API ESlateVisibility FromSlate(const EVisibility& Visibility);
}
