// A scene node for the interaction and tool tests whose bounds are those of one box of its own (the
// one named, else its first box), as an object node's bounds are those of its mesh.
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "ToolTestNode.generated.h"

UCLASS()
class AToolTestNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	UPrimitiveComponent* GetValidBoundComponent() override { return Bound ? Bound : FindComponentByClass<UBoxComponent>(); }

	UPROPERTY()
	UPrimitiveComponent* Bound = nullptr;
};
