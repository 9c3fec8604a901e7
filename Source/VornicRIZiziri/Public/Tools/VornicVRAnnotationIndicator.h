// An end point of a distance measure: a small sphere at a world position, shared by the lines that
// end there. Every change goes from the owner through a server call to a multicast that applies it
// on every machine; the position also replicates, so machines that join later build the sphere.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "VornicVRAnnotationIndicator.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMesh;
class UStaticMeshComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRAnnotationIndicator : public AActor
{
	GENERATED_BODY()

public:
	AVornicVRAnnotationIndicator();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;

	UFUNCTION(Server, Reliable)
	void Server_Initilize(FVector InLocation);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Initilize(FVector InLocation);
	UFUNCTION(Server, Reliable)
	void Server_UpdateIndicator(FVector InLocation);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_UpdateIndicator(FVector InLocation);
	UFUNCTION(Server, Reliable)
	void Server_EnableCollision(bool bEnable);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_EnableCollision(bool bEnable);

	// Collision of a measure part's mesh on (the measure profile) or off; nothing for no mesh.
	static void SetMeasureCollision(UStaticMeshComponent* Part, bool bEnable);
	// Shows the end as hovered or grabbed (red, large) or puts it back (green, small).
	void SetHighlighted(bool bHighlighted);

	UPROPERTY()
	UStaticMeshComponent* Mesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* IndicatorMaterialNormal = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* IndicatorMaterialHighlight = nullptr;
	UPROPERTY()
	UMaterial* IndicatorMaterial = nullptr;
	// The end's world position.
	UPROPERTY(ReplicatedUsing = OnRep_Location)
	FVector Location = FVector::ZeroVector;
	UPROPERTY(ReplicatedUsing = OnRep_MyConnectors)
	TArray<AVornicVRAnnotationConnector*> MyConnectors;
	// True once the position is known on this machine (set by the initialisation or replication).
	UPROPERTY(ReplicatedUsing = OnRep_Location)
	bool bHasLocation = false;

	static constexpr float NormalScale = 2.f;
	static constexpr float HighlightScale = 12.f;

protected:
	virtual void Clients_Initilize_Implementation(FVector InLocation);
	virtual void Server_Initilize_Implementation(FVector InLocation);
	virtual void Clients_UpdateIndicator_Implementation(FVector InLocation);
	virtual void Server_UpdateIndicator_Implementation(FVector InLocation);
	virtual void Clients_EnableCollision_Implementation(bool bEnable);
	virtual void Server_EnableCollision_Implementation(bool bEnable);

private:
	void Initilize_Internal(const FVector& InLocation);
	UFUNCTION()
	void OnRep_Location();
	UFUNCTION()
	void OnRep_MyConnectors();
	// Lets the lines of this end build or redraw themselves from what has arrived.
	void RefreshConnectors();

	UPROPERTY()
	UStaticMesh* SphereMesh = nullptr;
};
