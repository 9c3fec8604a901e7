// A gadget that replaces one hand or controller of a VR user with authored geometry: while worn it
// follows the user's motion controller of its side, the hand hides its own controller mesh, and
// the gadget's meshes get their own collision for that hand.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "VornicVRHandsNode.generated.h"

class AVornicVRActor;
class AVornicVRCharacter;
class UPrimitiveComponent;
struct FHitResult;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRHandsNode : public AVornicEquippableNode
{
	GENERATED_BODY()

public:
	enum enumHandSide : uint8
	{
		Right = 0,
		Left = 1,
	};

	int32 GetEntityType() const override { return 23; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Gadget/Controller"); }
	void BeginPlay() override;
	// Hands are hidden until they are worn.
	void FinalizeLoad() override;
	void UnEquip() override;
	void EquipToPeer(AVornicCollabPeerAvatar* Peer) override;
	void PrepareObjectForSaving() override;
	void AfterSavingAction() override;

	// Keeps the creation pose and, when the document asks, equips one second later.
	void Server_OnGameStarted() override;
	void EquipToCharacter(AVornicVRCharacter* Character);
	// Maps the authored reference hand onto the hand's pointing direction, once.
	void ResetHandRotation();
	void PrepareObjectsCollision();
	void RemoveObjectsCollision();

	UFUNCTION(NetMulticast, Reliable)
	void Clients_ChangeEquipt(bool bEquipped);
	UFUNCTION()
	void OnHandOverlapBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& Sweep);
	UFUNCTION()
	void OnHandOverlapEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex);

	FString GetHandSide() const { return HandSide == Left ? TEXT("Left") : TEXT("Right"); }
	enumHandSide GetHandSideValue() const { return HandSide; }
	void SetHandSide(enumHandSide Side) { HandSide = Side; }
	AVornicVRActor* GetEquippedActor() const { return HandController; }
	AVornicVRCharacter* GetEquippedCharacter() const { return EquippedCharacter; }
	bool IsHandOffsetCaptured() const { return bHandOffsetCaptured; }

	UPROPERTY()
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY()
	FRotator CreationRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector CreationLocation = FVector::ZeroVector;
	// The pose relative to the hand, captured at the first equip.
	UPROPERTY()
	FRotator VRActorRelativeRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector VRActorRelativeLocation = FVector::ZeroVector;
	// The wearer's motion controller and hand for the gadget's side.
	UPROPERTY()
	USceneComponent* HandComponent = nullptr;
	UPROPERTY()
	AVornicVRActor* HandController = nullptr;
	UPROPERTY()
	AVornicVRCharacter* EquippedCharacter = nullptr;

protected:
	void EquipToPawn(APawn* Pawn) override;

private:
	// Takes the wearer's hand and motion controller of the gadget's side.
	void RefreshHand();
	void ApplyHandCollision(bool bEquipped);

	enumHandSide HandSide = Right;
	bool bHandOffsetCaptured = false;
	FTimerHandle EquipTimer;
};
