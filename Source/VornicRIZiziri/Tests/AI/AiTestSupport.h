// Small helpers of the AI agent's tests: the AI service's address for the length of a test, and a
// room role for a world (a member's machine does not run the agents' turns, the host's does).
#pragma once

#include "CoreMinimal.h"
#include "HttpModule.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

namespace VornicAiTests
{
	// Points the agents' requests at Host ("127.0.0.1:<port>", served over TLS) and trusts the CA file
	// until destroyed. The default is an address of this machine where nothing listens, so that no
	// test reaches outside.
	class FAiServiceAddress
	{
	public:
		// Made after the test world (which loads the settings).
		explicit FAiServiceAddress(const FString& Host = TEXT("127.0.0.1:9"), const FString& CaFile = FString())
		{
			GConfig->SetString(Section, TEXT("OpenAiApiHost"), *Host, GGameIni);
			SavedCaFile = FHttpModule::Get().GetCaFile();
			if (!CaFile.IsEmpty())
			{
				FHttpModule::Get().SetCaFile(CaFile);
				GConfig->SetString(TEXT("WebSockets"), TEXT("CaFile"), *CaFile, GEngineIni);
			}
		}
		~FAiServiceAddress()
		{
			GConfig->SetString(Section, TEXT("OpenAiApiHost"), TEXT(""), GGameIni);
			FHttpModule::Get().SetCaFile(SavedCaFile);
			GConfig->SetString(TEXT("WebSockets"), TEXT("CaFile"), TEXT(""), GEngineIni);
		}
		FAiServiceAddress(const FAiServiceAddress&) = delete;
		FAiServiceAddress& operator=(const FAiServiceAddress&) = delete;

	private:
		static constexpr const TCHAR* Section = TEXT("/Script/VornicRIZiziri.VornicAiAgent");
		FString SavedCaFile;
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
