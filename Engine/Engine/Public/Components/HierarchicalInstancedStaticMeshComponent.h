// UHierarchicalInstancedStaticMeshComponent: instanced static meshes for large counts (foliage);
// here the same as the instanced component.
#pragma once

#include "CoreMinimal.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "HierarchicalInstancedStaticMeshComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UHierarchicalInstancedStaticMeshComponent : public UInstancedStaticMeshComponent
{
	GENERATED_BODY()
};
