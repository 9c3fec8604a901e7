// Layout choices of UI text and slots: the horizontal justification of text and the vertical
// alignment of content in its slot.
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
enum EVerticalAlignment : int
{
	VAlign_Fill,
	VAlign_Top,
	VAlign_Center,
	VAlign_Bottom,
};
