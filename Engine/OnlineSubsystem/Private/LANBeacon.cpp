#include "LANBeacon.h"

void FLANSession::Tick(float DeltaTime)
{
	++TickCount;
	if (LanBeaconState == ELanBeaconState::Searching)
	{
		LanQueryTimeLeft -= DeltaTime;
		if (LanQueryTimeLeft <= 0.0)
		{
			LanBeaconState = ELanBeaconState::NotUsingLanBeacon;
		}
	}
}
