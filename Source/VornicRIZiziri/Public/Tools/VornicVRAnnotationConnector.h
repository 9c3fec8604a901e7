// The line of a distance measure between two end points, with its length label in metres or in
// feet and inches. Changes go from the owner through a server call to a multicast; the ends, the
// colour and the unit also replicate, so machines that join later build the line and its label.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRAnnotationConnector.generated.h"

class AVornicTransformNode;
class AVornicVRAnnotationIndicator;
class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMesh;
class UStaticMeshComponent;
class UTextRenderComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRAnnotationConnector : public AActor
{
	GENERATED_BODY()

public:
	AVornicVRAnnotationConnector();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;

	// Picks the next colour of the process-wide palette and initialises the line everywhere.
	void Initilize(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric);

	UFUNCTION(Server, Reliable)
	void Server_Initilize(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric, FLinearColor Color);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Initilize(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric, FLinearColor Color);
	UFUNCTION(Server, Reliable)
	void Server_UpdateConnector(FVector Start, FVector End, bool bMetric);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_UpdateConnector(FVector Start, FVector End, bool bMetric);
	UFUNCTION(Server, Reliable)
	void Server_UpdateTextUnit(bool bMetric);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_UpdateTextUnit(bool bMetric);
	UFUNCTION(Server, Reliable)
	void Server_ReplaceIndicator(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ReplaceIndicator(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old);
	UFUNCTION(Server, Reliable)
	void Server_EnableCollision(bool bEnable);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_EnableCollision(bool bEnable);

	// Turns the label to face the viewer.
	void UpdateTextRotation(const FVector& ViewLocation);
	void UpdateColor(const FLinearColor& Color);
	// The length label: "1.00m" in metric units, 3'3" in feet and inches; the current text when an
	// end is missing.
	FString GenerateText(bool bMetric) const;
	FString GetLabel() const;
	FLinearColor GetConnectorColor() const { return ConnectorColor; }
	// Shows the line as hovered or puts it back.
	void SetHighlighted(bool bHighlighted);
	// The end of this line that is not Indicator (null when Indicator is not one of its ends).
	AVornicVRAnnotationIndicator* GetOtherEnd(const AVornicVRAnnotationIndicator* Indicator) const;
	// Builds or redraws the line from the replicated ends, colour and unit once they have arrived.
	void RefreshFromReplication();

	// The palette new lines take their colours from in turn.
	static const TArray<FLinearColor>& FlatUIColors();
	// The ruler id of a map from ruler ids to lines that resolves to Connector.
	static TOptional<FString> FindRulerId(const TMap<FString, TWeakObjectPtr<AVornicVRAnnotationConnector>>& Map,
		const AVornicVRAnnotationConnector* Connector);

	UPROPERTY()
	UStaticMeshComponent* Mesh = nullptr;
	UPROPERTY()
	UTextRenderComponent* Text = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* TextMaterialDynamic = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* ConnectorMaterialNormal = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* ConnectorMaterialHighlight = nullptr;
	UPROPERTY()
	UMaterial* ConnectorMaterial = nullptr;
	UPROPERTY()
	UMaterial* TextMaterial = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_Measure)
	AVornicVRAnnotationIndicator* FirstIndicator = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_Measure)
	AVornicVRAnnotationIndicator* SecondIndicator = nullptr;
	// The plain node that carries a measure read from a scene document; the document holds such a
	// measure as an annotation record, never as a node of its own.
	TWeakObjectPtr<AVornicTransformNode> AnnotationNode;

protected:
	virtual void Clients_ReplaceIndicator_Implementation(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old);
	virtual void Server_ReplaceIndicator_Implementation(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old);
	virtual void Clients_EnableCollision_Implementation(bool bEnable);
	virtual void Server_EnableCollision_Implementation(bool bEnable);
	virtual void Clients_UpdateTextUnit_Implementation(bool bMetric);
	virtual void Server_UpdateTextUnit_Implementation(bool bMetric);
	virtual void Clients_UpdateConnector_Implementation(FVector Start, FVector End, bool bMetric);
	virtual void Server_UpdateConnector_Implementation(FVector Start, FVector End, bool bMetric);
	virtual void Clients_Initilize_Implementation(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric,
		FLinearColor Color);
	virtual void Server_Initilize_Implementation(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric,
		FLinearColor Color);

private:
	void Initilize_Internal(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric, const FLinearColor& Color);
	void PlaceLine(const FVector& Start, const FVector& End);
	UFUNCTION()
	void OnRep_Measure();

	UPROPERTY(ReplicatedUsing = OnRep_Measure)
	FLinearColor ConnectorColor = FLinearColor::White;
	UPROPERTY(ReplicatedUsing = OnRep_Measure)
	bool bLabelMetric = true;
	UPROPERTY(ReplicatedUsing = OnRep_Measure)
	bool bInitialised = false;
	UPROPERTY()
	UStaticMesh* BeamMesh = nullptr;
	// Turns the process-wide palette counter (Initilize).
	static int32 NextColorIndex;
};
