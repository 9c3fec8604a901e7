// The per-player measuring tool: presses on a surface lay a new measure whose second end follows the
// pointer, presses on an end move it, an end released over another end joins them, and eraser ids
// cut measures by touching or sweeping across them. Labels face the user and switch units together.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMeasurementActor.generated.h"

struct FDeviceData;

class AVornicTransformNode;
class AVornicVRAnnotationConnector;
class AVornicVRAnnotationIndicator;
class IVornicCharacterInterface;
class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UVornicInteractionHandler;
class UWorld;

UENUM()
enum class EMeasurementInteractionType : uint8
{
	eNone = 0,
	eMove = 1,
	eCreate = 2,
	eCut = 3,
};

USTRUCT()
struct VORNICRIZIZIRI_API FMeasurementInteractionData
{
	GENERATED_BODY()

	UPROPERTY()
	int32 InteractionID = 0;
	UPROPERTY()
	FHitResult LastFrameHitResult;
	UPROPERTY()
	FHitResult CurrentFrameHitResult;
	UPROPERTY()
	bool bHit = false;
	UPROPERTY()
	bool bHitLastFrame = false;
	// Held weakly: the measure part under the pointer can be erased (and collected) while it is held.
	UPROPERTY()
	TWeakObjectPtr<AVornicVRAnnotationIndicator> HitIndicator;
	UPROPERTY()
	TWeakObjectPtr<AVornicVRAnnotationConnector> HitConnector;
	UPROPERTY()
	EMeasurementInteractionType InteractionType = EMeasurementInteractionType::eNone;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMeasurementActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicMeasurementActor();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	void SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character);
	void SetDeleteInteractionID(TSet<int32> IDs);
	void SetEnabled(bool bEnable, const TArray<int32>& IDs);
	void BeginInteraction(int32 ID);
	void EndInteraction(int32 ID);
	void EndAllEnteraction();
	bool IsInteractingID(int32 ID) const;
	// A placement, stroke or erase is in progress.
	bool IsInteracting() const { return bIsInteracting; }
	void ToggleUnits();
	// While measuring no node action glows: clears every action highlight of the scene.
	void UpdateHighlight();
	void UpdateTextUnits(bool bMetric);
	bool IsUsingMetric() const { return bUseMetric; }
	bool IsLocal() const { return bIsLocal; }
	// The measuring tool is switched on (its measures are shown).
	bool IsMeasuring() const { return bEnabled; }
	// Cuts a line (the relay room, when one is active, is asked first).
	void DestroyConnector(AVornicVRAnnotationConnector* Connector);
	// Removes a line here: an end that no other line uses goes with it, a shared end stays.
	static void CutConnector(AVornicVRAnnotationConnector* Connector);

	// An end placed at Location: relative to the node when one is given, else a world position.
	static AVornicVRAnnotationIndicator* CreateNewIndicator(UWorld* World, AVornicTransformNode* Node, const FVector& Location,
		IVornicCharacterInterface* Character);
	// The line between two ends, with the next palette colour; null when either end is missing.
	static AVornicVRAnnotationConnector* CreateNewConnector(UWorld* World, AVornicTransformNode* Node, AVornicVRAnnotationIndicator* First,
		AVornicVRAnnotationIndicator* Second, IVornicCharacterInterface* Character);
	// The shortest segment between the lines P1-P2 and P3-P4; true when it lies strictly inside both.
	static bool LineLineIntersect(const FVector& P1, const FVector& P2, const FVector& P3, const FVector& P4, FVector* Pa, FVector* Pb,
		double* MuA, double* MuB);

	UFUNCTION(Server, Reliable)
	void Server_BeginInteraction(FMeasurementInteractionData Data, bool bDelete, AActor* Actor);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_BeginInteraction(FMeasurementInteractionData Data, AVornicVRAnnotationIndicator* Indicator);
	UFUNCTION(Server, Reliable)
	void Server_DestroyConnector(AVornicVRAnnotationConnector* Connector);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DestroyConnector(AVornicVRAnnotationConnector* Connector);
	UFUNCTION(Server, Reliable)
	void Server_DestroyIndicator(AVornicVRAnnotationIndicator* Indicator);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DestroyIndicator(AVornicVRAnnotationIndicator* Indicator);

	UPROPERTY()
	UStaticMeshComponent* Circle = nullptr;
	UPROPERTY()
	UMaterial* HelperMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* HelperMaterialRed = nullptr;

	TMap<int32, FMeasurementInteractionData> InteractionData;

protected:
	virtual void Clients_DestroyIndicator_Implementation(AVornicVRAnnotationIndicator* Indicator);
	virtual void Server_DestroyIndicator_Implementation(AVornicVRAnnotationIndicator* Indicator);
	virtual void Clients_DestroyConnector_Implementation(AVornicVRAnnotationConnector* Connector);
	virtual void Server_DestroyConnector_Implementation(AVornicVRAnnotationConnector* Connector);
	virtual void Clients_BeginInteraction_Implementation(FMeasurementInteractionData Data, AVornicVRAnnotationIndicator* Indicator);
	virtual void Server_BeginInteraction_Implementation(FMeasurementInteractionData Data, bool bDelete, AActor* Actor);

private:
	void UpdateInteraction(ECollisionChannel Channel);
	void UpdateHover();
	void UpdateMove();
	void UpdateTextRotation();
	void InterpolateFrames();
	void BeginLeftInteraction(FMeasurementInteractionData& Data, AActor* Actor);
	// The device the user presses with: the controller's, else this machine's.
	FDeviceData CurrentDevice() const;
	void EndLeftInteraction(FMeasurementInteractionData& Data);
	// Puts a hovered or grabbed end or line back to its normal look.
	static void Restore(FMeasurementInteractionData& Data);
	// Puts a released end back: normal look, collision on for it and its lines.
	static void SettleIndicator(AVornicVRAnnotationIndicator* Indicator);
	// The measure parts of this world that are alive and not being destroyed.
	TArray<AVornicVRAnnotationConnector*> GetConnectors() const;
	void ShowAllMeasures(bool bShow) const;
	// Whether the actor is a measure end or line of this tool's world that is not being destroyed.
	bool IsLiveMeasurePart(const AActor* Actor) const;

	TSet<int32> DeleteInteractionIDs;
	bool bUseMetric = true;
	bool bEnabled = false;
	bool bIsInteracting = false;
	bool bIsCreating = false;
	bool bIsDeleting = false;
	bool bIsLocal = false;
	FVector LastImpactPoint = FVector::ZeroVector;
	TWeakObjectPtr<AVornicVRAnnotationIndicator> PendingIndicator;
	// Interaction ids whose new or moved end the authority is handling (a second begin is dropped).
	TSet<int32> ServerActiveIDs;
	IVornicCharacterInterface* CharacterOwner = nullptr;
	TWeakObjectPtr<AActor> CharacterActor;
	TWeakObjectPtr<UVornicInteractionHandler> InteractionHandler;
};
