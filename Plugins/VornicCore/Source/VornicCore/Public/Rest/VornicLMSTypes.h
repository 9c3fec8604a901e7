// Kinds of a learning-system sign-in failure.
#pragma once

#include "CoreMinimal.h"
#include "VornicLMSTypes.generated.h"

UENUM(BlueprintType)
enum class EVornicLMSError : uint8
{
	e_NONE = 0,
	// The sign-in of a learning-system launch failed.
	e_xAPI_ERROR = 1,
	// The sign-in of a lesson started in the viewer failed.
	e_VR_ERROR = 2,
};
