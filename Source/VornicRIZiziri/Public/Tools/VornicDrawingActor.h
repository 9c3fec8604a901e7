// The per-player drawing tool: while a press lasts the pointer's path becomes straight segments, in
// the current note's strokes or in a scene stroke every participant sees; eraser ids remove the
// stroke under the pointer. It renders every visible stroke as a chain of beam meshes.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Engine/HitResult.h"
#include "GameFramework/Actor.h"
#include "Misc/Optional.h"
#include "Tools/VornicNewStroke.h"
class AVornicController;
class AVornicDrawingManager;
class UStroke;
#include "UObject/WeakObjectPtr.h"
#include "VornicDrawingActor.generated.h"

class UMaterial;
class UMaterialInstanceDynamic;
class UStaticMesh;
class UStaticMeshComponent;
class UVornicInteractionHandler;
class UVornicNote;

UENUM()
enum class EDrawingInteractionType : uint8
{
	eNone = 0,
	eCreate = 1,
	eCut = 2,
};

USTRUCT()
struct VORNICRIZIZIRI_API FDrawingInteractionData
{
	GENERATED_BODY()

	UPROPERTY()
	int32 InteractionID = 0;
	UPROPERTY()
	FCharacterMoveTransformInfo MoveInfo;
	UPROPERTY()
	FHitResult LastFrameHitResult;
	UPROPERTY()
	FHitResult CurrentFrameHitResult;
	UPROPERTY()
	bool bHit = false;
	UPROPERTY()
	bool bHitLastFrame = false;
	UPROPERTY()
	EDrawingInteractionType InteractionType = EDrawingInteractionType::eNone;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicDrawingActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicDrawingActor();

	void Tick(float DeltaSeconds) override;

	void SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character);
	void SetDeleteInteractionID(TSet<int32> IDs);
	const TSet<int32>& GetDeleteInteractionIDs() const { return DeleteInteractionIDs; }
	void SetEnabled(bool bEnable, const TArray<int32>& IDs);
	// Requests the first stroke of a client, draws the scene's strokes and follows their removal.
	void VornicInitialize();
	void BeginInteraction(int32 ID);
	void EndInteraction(int32 ID);
	void EndAllEnteraction();
	bool IsInteractingID(int32 ID) const;
	// A placement, stroke or erase is in progress.
	bool IsInteracting() const { return bIsInteracting; }
	// How the actor takes stroke points (0, 1 or 2); the pointer shows the pen for 0 and 1.
	int32 StrokeInputKind = 0;

	void SetCurrentNote(UVornicNote* Note);
	void ShowNote(UVornicNote* Note);
	void Hide();
	UVornicNote* GetCurrentNote() const;
	int32 GetLocalUserID() const { return LocalUserID; }

	// The segment meshes drawn for a scene stroke / a note stroke.
	TArray<UStaticMeshComponent*> GetStrokeMeshes(const FGuid& Guid) const;
	TArray<UStaticMeshComponent*> GetNoteStrokeMeshes(const UStroke* Stroke) const;

	UFUNCTION(Server, Reliable)
	void Server_PreloadNewStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor);
	UFUNCTION(Server, Reliable)
	void Server_DeleteNewStrokeSegment(FGuid StrokeGUID);
	UFUNCTION(Server, Reliable)
	void Server_AddSegmentToStroke(FGuid StrokeGUID, FVector Start, FVector End);
	// The server did not keep a stroke the owner asked for, or a segment of it (the owner holds its
	// most, or the room is full and holds nobody's more than the owner's): the drawer is told once a
	// stroke. RefusedStrokes counts them.
	UFUNCTION(Client, Reliable)
	void Client_StrokeRefused(const FGuid& StrokeGUID);
	int32 RefusedStrokes = 0;

	UPROPERTY()
	UMaterial* DrawingMaterial = nullptr;
	UPROPERTY()
	UStaticMesh* StaticMesh = nullptr;
	UPROPERTY()
	AVornicNewStroke* PreLoadedNewStroke = nullptr;
	UPROPERTY()
	AVornicNewStroke* CurrentNewStroke = nullptr;

	TMap<int32, FDrawingInteractionData> InteractionData;

protected:
	virtual void Server_PreloadNewStroke_Implementation(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor);
	virtual void Server_DeleteNewStrokeSegment_Implementation(FGuid StrokeGUID);
	virtual void Server_AddSegmentToStroke_Implementation(FGuid StrokeGUID, FVector Start, FVector End);
	virtual void Client_StrokeRefused_Implementation(const FGuid& StrokeGUID);

private:
	void BeginLeftInteraction(int32 ID);
	// A desktop user's shown mouse cursor is over the on-screen interface.
	bool IsMouseOverUI() const;
	void CreateNewStroke(const FVector& Start);
	void PreLoadNewStroke();
	void HandleCreate(FDrawingInteractionData& Data);
	void AddSegmentToCurrentStroke(const FVector& Start, const FVector& End);
	UStaticMeshComponent* CreateNewMeshComponent(const FVector& Start, const FVector& End, FColor Colour);
	UMaterialInstanceDynamic* GetOrCreateDynamicMaterial(FColor Colour);
	void DeleteStrokeSegment(UStaticMeshComponent* Component);
	void DeleteStroke(UStroke* Stroke);
	void ShowGlobalDrawings();
	void DrawGlobalSegment(const FGuid& Guid, const FStrokeSegment& Segment, FColor Colour);
	void BindStroke(AVornicNewStroke* Stroke);
	void OnStrokeCreated(const FGuid& Guid);
	void OnStrokeSegmentAdded(const FGuid& Guid, const FStrokeSegment& Segment);
	void OnStrokeDeleted(const FGuid& Guid);
	static void DropMesh(UStaticMeshComponent* Mesh);
	IVornicCharacterInterface* GetCharacter() const;
	// The tool's owning player on the authority, and its stroke user id and colour.
	const AVornicController* GetOwnerController() const;
	bool GetOwnerIdentity(int32& OutUserID, FColor& OutColor) const;
	// A stroke of the owning player, counted against what its party holds.
	AVornicNewStroke* CreateOwnersStroke(AVornicDrawingManager& Manager, const FGuid& Guid);
	// Whether this tool's calls may add to or erase Stroke (on the authority).
	bool MayChange(const AVornicNewStroke& Stroke) const;
	// Tells the drawer, once for the stroke, that a segment of it was refused.
	void TellRefused(AVornicNewStroke& Stroke);
	// The id a user's strokes carry: the user's web-service id when signed in, else the player id.
	static int32 StrokeUserIdOf(const AVornicController& Controller);

	TOptional<FGuid> PendingStrokeGuid;
	TMultiMap<UStroke*, UStaticMeshComponent*> StrokeMeshes;
	TMap<UStaticMeshComponent*, UStroke*> MeshStrokes;
	TMultiMap<FGuid, UStaticMeshComponent*> GuidMeshes;
	TMap<UStaticMeshComponent*, FGuid> MeshGuids;
	TWeakObjectPtr<UVornicNote> CurrentNote;
	TWeakObjectPtr<AActor> CharacterActor;
	TWeakObjectPtr<UVornicInteractionHandler> InteractionHandler;
	TSet<int32> DeleteInteractionIDs;
	TMap<FColor, UMaterialInstanceDynamic*> DynamicMaterials;
	int32 LocalUserID = 0;
	FColor LocalColor = FColor(0, 0, 255, 255);
	bool bEnabled = false;
	bool bIsInteracting = false;
	bool bIsDrawing = false;
	bool bIsDeleting = false;
	bool bIsLocal = false;
	bool bBoundToManager = false;
	bool bBoundToRemoval = false;
	TArray<TWeakObjectPtr<AVornicNewStroke>> BoundStrokes;
	FVector LastPoint = FVector::ZeroVector;
};
