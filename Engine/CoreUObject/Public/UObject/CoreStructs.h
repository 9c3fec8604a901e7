// Struct descriptions of the engine's own value types (vectors, rotators, colours, GUIDs, dates, ...),
// so that they can be reflected properties with members ("X", "Y", "Z", ...).
#pragma once

#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"

class UScriptStruct;

template <typename T>
struct TBaseStructure;

#define VORNIC_DECLARE_BASE_STRUCTURE(Type) \
	template <> \
	struct COREUOBJECT_API TBaseStructure<Type> \
	{ \
		static UScriptStruct* Get(); \
	};

VORNIC_DECLARE_BASE_STRUCTURE(FVector)
VORNIC_DECLARE_BASE_STRUCTURE(FVector3f)
VORNIC_DECLARE_BASE_STRUCTURE(FVector2D)
VORNIC_DECLARE_BASE_STRUCTURE(FVector2f)
VORNIC_DECLARE_BASE_STRUCTURE(FVector4)
VORNIC_DECLARE_BASE_STRUCTURE(FIntPoint)
VORNIC_DECLARE_BASE_STRUCTURE(FIntVector)
VORNIC_DECLARE_BASE_STRUCTURE(FRotator)
VORNIC_DECLARE_BASE_STRUCTURE(FQuat)
VORNIC_DECLARE_BASE_STRUCTURE(FTransform)
VORNIC_DECLARE_BASE_STRUCTURE(FBox)
VORNIC_DECLARE_BASE_STRUCTURE(FBox2D)
VORNIC_DECLARE_BASE_STRUCTURE(FPlane)
VORNIC_DECLARE_BASE_STRUCTURE(FColor)
VORNIC_DECLARE_BASE_STRUCTURE(FLinearColor)
VORNIC_DECLARE_BASE_STRUCTURE(FGuid)
VORNIC_DECLARE_BASE_STRUCTURE(FDateTime)
VORNIC_DECLARE_BASE_STRUCTURE(FTimespan)
VORNIC_DECLARE_BASE_STRUCTURE(FSoftObjectPath)
