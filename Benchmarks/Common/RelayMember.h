// A member joining a room of the test relay through the viewer's relay socket, as the relay
// benchmarks' members do: hello on opening, then the game thread's queue run until the welcome.
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicRelaySocket.h"
#include "HAL/PlatformTime.h"

#include <string>

namespace BenchRelay
{
	// Says hello to Room once the member's socket opens, opens it to the relay at Url and runs the
	// game thread's queue until Welcomed() (the member's handler saw its welcome), for 20 s at the
	// most; false when no welcome came.
	template <typename FWelcomed>
	bool JoinRoom(const TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe>& Member, const std::string& Url, const char* Room, FWelcomed&& Welcomed)
	{
		FVornicRelaySocket* const Socket = &Member.Get();
		Member->OnOpened.BindLambda([Socket, Room] {
			const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
			Hello->SetStringField(TEXT("t"), TEXT("hello"));
			Hello->SetStringField(TEXT("room"), UTF8_TO_TCHAR(Room));
			Socket->Send(Hello);
		});
		Member->Open(UTF8_TO_TCHAR(Url.c_str()), -1, 5.0f);
		const double JoinBy = FPlatformTime::Seconds() + 20.0;
		while (!Welcomed() && FPlatformTime::Seconds() < JoinBy)
		{
			FGameThreadQueue::WaitForWork(0.02);
			FGameThreadQueue::Drain();
		}
		return Welcomed();
	}
}
