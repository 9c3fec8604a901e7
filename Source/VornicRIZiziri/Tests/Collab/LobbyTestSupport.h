#pragma once

// What the lobby tests share: the lobby and host ids their stand-in service answers with, the
// engine options of a viewer's game instance, the reading of a relay message, the requests the
// stand-in received and a viewer signed in against it.

#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

	// The requests the stand-in service received for one target, in order.
	inline std::vector<VornicTest::FWebServiceRequest> RequestsTo(const VornicTest::FWebServiceStandIn& Service, const std::string& Target)
	{
		std::vector<VornicTest::FWebServiceRequest> Out;
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			if (Request.Target == Target)
			{
				Out.push_back(Request);
			}
		}
		return Out;
	}

	// While it lives, the web service is the stand-in and the game instance's user is signed in as
	// "Me" (user GUID u-1).
	struct FSignedIn
	{
		FSignedIn(const VornicTest::FWebServiceStandIn& Service, UGameInstance* InInstance) : Login(InInstance->GetSubsystem<UVornicLoginManager>())
		{
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Login->SetSignedInUser(true, TEXT("me@example.com"), TEXT("Me"), TOptional<FDataOrganizationInfo>(), TEXT("u-1"));
		}
		~FSignedIn()
		{
			FVornicRestAPI::Get().SetServerHostURL(FString());
			Login->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
		}
		FSignedIn(const FSignedIn&) = delete;
		FSignedIn& operator=(const FSignedIn&) = delete;

		UVornicLoginManager* Login;
	};

	// A viewer's game instance signed in against a stand-in lobby service, with its collaboration
	// and UI managers.
	class FLobbyServiceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Game = Cast<UVornicGameInstance>(Engine.GetGameInstance());
			SignedIn = MakeUnique<FSignedIn>(Service, Game);
			Manager = Game->GetSubsystem<UVornicCollabManager>();
			UI = Manager->GetUIManager();
		}
		void TearDown() override
		{
			Manager->ResetLobbyState();
			SignedIn.Reset();
		}

		// This user hosts the lobby.
		void EnterAsHost()
		{
			Manager->LobbyGuid = LobbyGuid;
			Manager->bIsHost = true;
			Manager->HostUserGuid = TEXT("u-1");
		}

		std::vector<VornicTest::FWebServiceRequest> RequestsTo(const std::string& Target) const { return LobbyTests::RequestsTo(Service, Target); }

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine{ViewerInstance()};
		UVornicGameInstance* Game = nullptr;
		TUniquePtr<FSignedIn> SignedIn;
		UVornicCollabManager* Manager = nullptr;
		UVornicUIManager* UI = nullptr;
	};
}
