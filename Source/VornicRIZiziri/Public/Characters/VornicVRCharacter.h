// The head-mounted-display character and its hands: the capsule follows the headset, and the
// hands' tracked parts touching scene nodes or the other hand reach the scene logic through server
// calls raised on the server's game state.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRCharacter.generated.h"

class AVornicTransformNode;
class AVornicVRActor;
class AVornicVRHandsNode;
class UArrowComponent;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	// Aligns the capsule with the headset, in the character's tracked mode only. This build has no
	// head-mounted display to track, so the capsule keeps its place.
	virtual void SnapCapsuleToHMD() {}

	// How strongly released bodies are thrown, as a factor of the hand's velocity.
	float GetPhysicsThrowStrength() const { return PhysicsThrowStrength; }
	float PhysicsThrowStrength = 1.0f;

	// The hands and their motion controllers (null until the character set them up).
	UPROPERTY()
	AVornicVRActor* LeftHandController = nullptr;
	UPROPERTY()
	AVornicVRActor* RightHandController = nullptr;
	UPROPERTY()
	USceneComponent* LeftMotionControllerComp = nullptr;
	UPROPERTY()
	USceneComponent* RightMotionControllerComp = nullptr;

	// The hand-overlap handlers a hands gadget forwards its meshes' overlaps to: right hand first.
	void OnRightHandOverlapBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);
	void OnLeftHandOverlapBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);
	void OnRightHandOverlapEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);
	void OnLeftHandOverlapEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);
	// How many overlaps the handlers received, by hand (right, left).
	int32 NumHandOverlaps[2] = {0, 0};
};

// A hand of the VR character (its owner).
UCLASS()
class VORNICRIZIZIRI_API AVornicVRActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicVRActor();

	// The tracked-hand component while hand tracking drives this hand, else null.
	USceneComponent* GetOpenXRHandComponent() const { return OpenXRHandComponent; }
	void SetOpenXRHandComponent(USceneComponent* Component) { OpenXRHandComponent = Component; }
	// The replicated pose of the hand, with its bone sockets.
	UPROPERTY()
	USceneComponent* HandComponentReplica = nullptr;
	// The pointing direction of the hand.
	UPROPERTY()
	UArrowComponent* ArcDirection = nullptr;
	// The hand belongs to the local player's character.
	bool IsLocallyControlled() const;
	// Actors the hand's traces and overlaps leave out.
	void AddNewIgnoredActor(AActor* Actor) { if (Actor) { IgnoredActors.AddUnique(Actor); } }
	const TArray<TWeakObjectPtr<AActor>>& GetIgnoredActors() const { return IgnoredActors; }
	// Binds the hands gadget of this hand (null unbinds): with a gadget the controller mesh is
	// hidden and, under hand tracking, the gadget is hidden for the local viewer; without one the
	// controller mesh is shown again unless hand tracking drives the hand.
	void SetHandNode(AVornicVRHandsNode* Node);
	AVornicVRHandsNode* GetHandNode() const;
	bool IsControllerMeshShown() const { return bControllerMeshShown; }

	// Each raises the game state's matching hand event with the hand parts (one bit each of the
	// hand-parts mask), the node where one is touched, and the owning character's player; nothing
	// when the owner is no VR character or the game state is not the viewer's.
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapBegin(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapEnd(uint64 Part, AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandBegin(uint64 PartA, uint64 PartB);
	UFUNCTION(Server, Reliable)
	void Server_OnHandOverlapHandEnd(uint64 PartA, uint64 PartB);

private:
	AVornicVRCharacter* GetVRCharacter() const;

	UPROPERTY()
	USceneComponent* OpenXRHandComponent = nullptr;
	TArray<TWeakObjectPtr<AActor>> IgnoredActors;
	TWeakObjectPtr<AActor> VRHandNode;
	bool bControllerMeshShown = true;
};
