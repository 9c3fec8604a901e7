// FLANSession: the state of a local-network session beacon (hosting or searching). No beacon is
// opened by this program's services; the session is only ticked.
#pragma once

#include "CoreMinimal.h"

namespace ELanBeaconState
{
	enum Type : uint8
	{
		NotUsingLanBeacon,
		Hosting,
		Searching
	};
}

class ONLINESUBSYSTEM_API FLANSession
{
public:
	ELanBeaconState::Type LanBeaconState = ELanBeaconState::NotUsingLanBeacon;
	int32 LanAnnouncePort = 14001;
	double LanQueryTimeLeft = 0.0;

	// Advances a search's remaining time; nothing happens when no beacon is in use.
	void Tick(float DeltaTime);
	int32 NumTicks() const { return TickCount; }

private:
	int32 TickCount = 0;
};
