// The mesh component of scene nodes. It reports its owner node's sockets to the engine's socket
// queries (except a translucent mesh component, which reports none).
#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "VornicStaticMeshComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicStaticMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	bool HasAnySockets() const override;
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;
	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;

private:
	// The owner node when this component answers its sockets, else null.
	class AVornicTransformNode* SocketOwner() const;
};
