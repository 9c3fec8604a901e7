#pragma once

// What the lobby tests share: the lobby and host ids their stand-in service answers with, the
// engine options of a viewer's game instance and the reading of a relay message.

#include "Collab/VornicCollab.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"

namespace LobbyTests
{
	inline const TCHAR* const LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	inline const TCHAR* const HostGuid = TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff");

	// Engine options whose game instance is the viewer's.
	inline FTestWorld::FOptions ViewerInstance()
	{
		FTestWorld::FOptions Options;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		return Options;
	}

	// A relay message as the lobby's socket hands it over (the text is a JSON object).
	inline TSharedRef<FJsonObject> Message(const FString& Text)
	{
		const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(Text);
		check(Object.IsValid());
		return Object.ToSharedRef();
	}
}
