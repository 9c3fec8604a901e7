/*
 * Poses a hand mesh from bone transforms measured elsewhere and fades it by swapping materials.
 * Incoming bones are placed in world space and the mesh is refreshed once per batch, so attached
 * things see a finished pose. Opacity picks between two dynamic material instances that are
 * created on first use and then kept by the caller. A separate lookup turns a finger bit into the
 * name of a marker socket.
 */
#include "Characters/VornicHandComponentReplica.h"

#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "UObject/UObjectGlobals.h"

const TCHAR* const UVornicHandComponentReplica::RightHandMeshPath = TEXT("SkeletalMesh'/Game/VRContent/Hands/Models/OculusHand_R.OculusHand_R'");
const TCHAR* const UVornicHandComponentReplica::LeftHandMeshPath = TEXT("SkeletalMesh'/Game/VRContent/Hands/Models/OculusHand_L.OculusHand_L'");
const TCHAR* const UVornicHandComponentReplica::HandMaterialPath = TEXT("Material'/Game/VRContent/Hands/Models/HandMat.HandMat'");
const TCHAR* const UVornicHandComponentReplica::TranslucentHandMaterialPath = TEXT("Material'/Game/VRContent/Hands/Models/HandMat_Translucent.HandMat_Translucent'");

// The lowest set bit decides: bits 0 to 15 are the left hand, 16 to 31 the right, in the same
// socket order. 0x40 is bit 6 and gives l_index_finger_tip_marker; 0x400000 is bit 22, and 22 % 16
// = 6 gives r_index_finger_tip_marker. Higher bits are held to 31, and 0 gives an empty name.
FString UVornicHandComponentReplica::GetBoneSocketName(uint64 FingerId)
{
	// The sockets of one hand by bit, without the hand's prefix.
	static const TCHAR* const Sockets[] = {TEXT("ring_palm_collider_base1_marker"), TEXT("thumb_mcp_fe_axis_marker"), TEXT("thumb_ip_fe_axis_marker"),
		TEXT("thumb_finger_tip_marker"), TEXT("index_pip_fe_axis_marker"), TEXT("index_dip_fe_axis_marker"), TEXT("index_finger_tip_marker"),
		TEXT("middle_pip_fe_axis_marker"), TEXT("middle_dip_fe_axis_marker"), TEXT("middle_finger_tip_marker"), TEXT("ring_pip_fe_axis_marker"),
		TEXT("ring_dip_fe_axis_marker"), TEXT("ring_finger_tip_marker"), TEXT("pinky_pip_fe_axis_marker"), TEXT("pinky_dip_fe_axis_marker"),
		TEXT("pinky_finger_tip_marker")};
	if (FingerId == 0)
	{
		return FString();
	}
	const int32 Bit = FMath::Min(int32(FMath::CountTrailingZeros64(FingerId)), 31);
	return (Bit < 16 ? TEXT("l_") : TEXT("r_")) + FString(Sockets[Bit % 16]);
}

void UVornicHandComponentReplica::SetHandBoneTransform(const TArray<FName>& BoneNames, const TArray<FTransform>& Transforms)
{
	if (BoneNames.IsEmpty() || BoneNames.Num() != Transforms.Num() || !SkeletalMesh)
	{
		return;
	}
	bool bPosed = false;
	for (int32 Index = 0; Index < BoneNames.Num(); ++Index)
	{
		if (GetBoneIndex(BoneNames[Index]) == INDEX_NONE)
		{
			continue;
		}
		// World-space values are converted against the parent's current pose, so parents belong
		// before their children in the list; moving a parent later carries along children already
		// placed.
		SetBoneLocationByName(BoneNames[Index], Transforms[Index].GetLocation(), EBoneSpaces::WorldSpace);
		SetBoneRotationByName(BoneNames[Index], Transforms[Index].Rotator(), EBoneSpaces::WorldSpace);
		bPosed = true;
	}
	if (bPosed)
	{
		// The pose and whatever rides on the sockets follow at once, not at the next tick.
		RefreshBoneTransforms();
	}
}

void UVornicHandComponentReplica::SetHandOpacity(float Opacity)
{
	ApplyHandOpacity(Opacity, DynHandMat, DynHandMat_Translucent);
}

// Both instances are passed by reference so that the caller's pair is filled once and reused. They
// are loaded only while both are null: if just one parent loads, the other is not tried again. An
// opacity of 0.4 selects the translucent instance at 0.4, and -0.2 is raised to 0.
void UVornicHandComponentReplica::ApplyHandOpacity(float Opacity, UMaterialInstanceDynamic*& Opaque, UMaterialInstanceDynamic*& Translucent)
{
	if (!Opaque && !Translucent)
	{
		UMaterialInterface* OpaqueParent = LoadObject<UMaterialInterface>(nullptr, HandMaterialPath);
		UMaterialInterface* TranslucentParent = LoadObject<UMaterialInterface>(nullptr, TranslucentHandMaterialPath);
		Opaque = OpaqueParent ? UMaterialInstanceDynamic::Create(OpaqueParent, this) : nullptr;
		Translucent = TranslucentParent ? UMaterialInstanceDynamic::Create(TranslucentParent, this) : nullptr;
	}
	// Not a number counts as fully opaque.
	const bool bOpaque = !(Opacity < 1.0f);
	UMaterialInstanceDynamic* Chosen = bOpaque ? Opaque : Translucent;
	if (!Chosen)
	{
		return;
	}
	SetMaterial(0, Chosen);
	Chosen->SetScalarParameterValue(TEXT("Opacity"), bOpaque ? 1.0f : FMath::Max(Opacity, 0.0f));
}
