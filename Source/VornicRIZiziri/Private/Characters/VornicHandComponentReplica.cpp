#include "Characters/VornicHandComponentReplica.h"

FString UVornicHandComponentReplica::GetBoneSocketName(uint64 Mask)
{
	// The sockets of one hand by bit, without the hand's prefix.
	static const TCHAR* const Sockets[] = {TEXT("ring_palm_collider_base1_marker"), TEXT("thumb_mcp_fe_axis_marker"), TEXT("thumb_ip_fe_axis_marker"),
		TEXT("thumb_finger_tip_marker"), TEXT("index_pip_fe_axis_marker"), TEXT("index_dip_fe_axis_marker"), TEXT("index_finger_tip_marker"),
		TEXT("middle_pip_fe_axis_marker"), TEXT("middle_dip_fe_axis_marker"), TEXT("middle_finger_tip_marker"), TEXT("ring_pip_fe_axis_marker"),
		TEXT("ring_dip_fe_axis_marker"), TEXT("ring_finger_tip_marker"), TEXT("pinky_pip_fe_axis_marker"), TEXT("pinky_dip_fe_axis_marker"),
		TEXT("pinky_finger_tip_marker")};
	if (Mask == 0)
	{
		return FString();
	}
	const int32 Bit = FMath::Min(int32(FMath::CountTrailingZeros64(Mask)), 31);
	return (Bit < 16 ? TEXT("l_") : TEXT("r_")) + FString(Sockets[Bit % 16]);
}
