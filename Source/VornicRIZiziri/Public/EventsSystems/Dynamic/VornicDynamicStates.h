// The state nodes of the dynamic event graph: boolean conditions kept up to date from the scene
// (overlaps, grabs, expressions, assembly).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "VornicDynamicStates.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateOverlap : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateOverlapLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateUserOverlapLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateGrab : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateGrabLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateBooleanExpression : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateBooleanExpressionLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeAssembledLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeDisassembledLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeCanAssembleLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicStateNodeCanDisassembleLegacy : public UVornicDynamicNode
{
	GENERATED_BODY()
};
