// Small helpers of the AI agent's tests: the AI service's address for the length of a test, and a
// room role for a world (a member's machine does not run the agents' turns, the host's does).
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

namespace VornicAiTests
{
	// Points the agents' requests at Base ("http://127.0.0.1:<port>") until destroyed. The default
	// is an address of this machine where nothing listens, so that no test reaches outside.
	class FAiServiceAddress
	{
	public:
		// Made after the test world (which loads the settings).
		explicit FAiServiceAddress(const FString& Base = TEXT("http://127.0.0.1:9"))
		{
			GConfig->SetString(Section, TEXT("ApiBaseUrl"), *Base, GGameIni);
		}
		~FAiServiceAddress() { GConfig->SetString(Section, TEXT("ApiBaseUrl"), TEXT(""), GGameIni); }
		FAiServiceAddress(const FAiServiceAddress&) = delete;
		FAiServiceAddress& operator=(const FAiServiceAddress&) = delete;

	private:
		static constexpr const TCHAR* Section = TEXT("/Script/VornicRIZiziri.VornicAiAgent");
	};

	// An active room session of the game state's world, hosted here or not, until destroyed.
	class FRoomRole
	{
	public:
		FRoomRole(UObject* GameState, bool bHost)
		{
			UVornicCollabSceneSession* Made = NewObject<UVornicCollabSceneSession>(GameState);
			Made->bActive = true;
			Made->bIsRoomHost = bHost;
			Session = Made;
		}
		~FRoomRole() { End(); }
		FRoomRole(const FRoomRole&) = delete;
		FRoomRole& operator=(const FRoomRole&) = delete;

		void End()
		{
			if (UVornicCollabSceneSession* Made = Session.Get())
			{
				Made->bActive = false;
				Made->MarkAsGarbage();
			}
			Session.Reset();
		}
		UVornicCollabSceneSession* Get() const { return Session.Get(); }

	private:
		TWeakObjectPtr<UVornicCollabSceneSession> Session;
	};
}
