// A head-up gadget fixed in front of its wearer's eyes: the pose the node had relative to the
// scene's start eye becomes its pose relative to the wearer's camera. On an orbit camera the
// sideways offsets and the size follow the camera's field of view.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "VornicVRMaskNode.generated.h"

class AVornicCommonCharacter;
class AVornicMechanicalCharacter;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRMaskNode : public AVornicEquippableNode
{
	GENERATED_BODY()

public:
	int32 GetEntityType() const override { return 24; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Gadget/HUD"); }
	void BeginPlay() override;
	// Overlap-only collision on the action-free subtree; hidden on the authority until worn.
	void FinalizeLoad() override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;
	void UnEquip() override;
	void OnCharacterSpawned(APawn* Pawn) override;
	void EquipToPeer(AVornicCollabPeerAvatar* Peer) override;
	void PrepareObjectForSaving() override;
	void AfterSavingAction() override;

	void Server_OnGameStarted() override;
	// Attaches to an orbit camera, scaling sideways offsets and size with its field of view.
	void EquipToMechanical(AVornicMechanicalCharacter* Mechanical);
	// Attaches to the camera of a desktop or VR character.
	void PrepareLocationToCharacter(AVornicCommonCharacter* Character);
	// Takes the pose relative to the scene's start eye; false without game state or plane.
	bool InitRelativeFromStartEye();
	// The factor by which a camera of field of view Fov scales a pose taken with CapturedFov.
	static double FovFactor(double Fov, double CapturedFov);

	// The authored local pose, restored for saving.
	UPROPERTY()
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector RelativeLocation = FVector::ZeroVector;
	// The pose relative to the eye and the field of view it was taken with (0: the start eye).
	UPROPERTY()
	FRotator CharacterRelativeRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector CharacterRelativeLocation = FVector::ZeroVector;
	UPROPERTY()
	float CharacterRelativeFov = 0.0f;
	bool bRelativeFromEyeReady = false;
	// The field-of-view factor last applied to the node's scale.
	float AppliedFovScale = 1.0f;

protected:
	void EquipToLocalUser(AVornicController* User) override;

private:
	// The start eye: the start point at the reference plane's height, facing the start direction.
	bool StartEye(FTransform& OutEye) const;
	FVector RelativeScaleWithoutFov() const;
	bool IsDesktopOrVR(const APawn* Pawn) const;
};
