// A viewer game instance with a portal root and its people sub-controller, talking to the web
// service's stand-in: friends are put straight into the friends manager, answers are scripted,
// and the requests the controller made are read back.
#pragma once

#include "Blueprint/UserWidget.h"
#include "Engine/World.h"
#include "Templates/Casts.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPeopleController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicLoginManager.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"
#include "../Portal/PortalTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace VornicPeopleTests
{
	struct FFriendEntry
	{
		const TCHAR* UserGuid;
		const TCHAR* ContactGuid;
		const TCHAR* Name;
		const TCHAR* Email;
		const TCHAR* GroupGuid = TEXT("");
		const TCHAR* GroupName = TEXT("");
		bool bBlocked = false;
	};

	inline TSharedRef<FOnlineFriend> MakeFriend(const FFriendEntry& Person)
	{
		TSharedRef<FOnlineFriendVornic> Friend = MakeShared<FOnlineFriendVornic>();
		Friend->UserId = FUniqueNetIdVornic::Create(Person.UserGuid);
		Friend->AccountData.Add(TEXT("name"), Person.Name);
		Friend->AccountData.Add(TEXT("contact_guid"), Person.ContactGuid);
		Friend->AccountData.Add(TEXT("email"), Person.Email);
		Friend->AccountData.Add(TEXT("group_guid"), Person.GroupGuid);
		Friend->AccountData.Add(TEXT("group_name"), Person.GroupName);
		Friend->AccountData.Add(TEXT("blocked"), Person.bBlocked ? TEXT("true") : TEXT("false"));
		return Friend;
	}

	class FPeopleTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			FVornicRestAPI::Get().SetAccessToken(TEXT("session-token"));
			FSlateApplication::Create();
			FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			UGameInstance* GameInstance = World->GetGameInstance();
			Portal = GameInstance->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			Root = CreateWidget<UVornicNewPortalDesktopRoot>(World->Get().GetWorld(), UVornicNewPortalDesktopRoot::StaticClass());
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			Portal->RootWidget = Root;
			Friends = GameInstance->GetSubsystem<UVornicFriendsManager>();
			Login = World->GetGameInstance()->GetLoginManager();
			People = NewObject<UVornicNewPortalPeopleController>(Portal);
			People->Init(Portal);
			People->BindRoot(Root);
		}
		void TearDown() override
		{
			if (People)
			{
				People->Shutdown();
			}
			World.reset();
			FSlateApplication::Shutdown();
			FVornicRestAPI::Get().SetAccessToken(FString());
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}

		void SignIn() { Login->SetSignedInUser(true, TEXT("me@example.com"), TEXT("Me"), {}, TEXT("u-me")); }
		// Signs in and shows these friends (contacts, blocked users, group rows).
		// Reads of the lists fail here, so the rows shown stay as they are whenever a read (the
		// sign-in's own, or one after an edit) is answered, however late that answer arrives.
		void Show(const std::vector<FFriendEntry>& Listed)
		{
			Web.SetAnswer("GET", "/retrieve/contacts", 503, "{}");
			Web.SetAnswer("GET", "/user/block/display", 503, "{}");
			SignIn();
			Settle();
			TArray<TSharedRef<FOnlineFriend>> Entries;
			for (const FFriendEntry& Person : Listed)
			{
				Entries.Add(MakeFriend(Person));
			}
			Friends->SortEntries(Entries);
			People->ApplyContactsToRoot();
		}
		const FVornicNewPortalContact* Row(const TCHAR* Email, bool bBlocked = false) const
		{
			return Root->Contacts.FindByPredicate([&](const FVornicNewPortalContact& C) { return C.Email == Email && C.bBlocked == bBlocked; });
		}
		void Act(const TCHAR* Action, const TArray<FString>& Keys, const FString& Text = FString())
		{
			FVornicNewPortalPeopleAction Event;
			Event.Action = Action;
			Event.Keys = Keys;
			Event.Text = Text;
			Root->OnPeopleAction.Broadcast(Event);
		}
		// The requests to a path (query ignored), in the order they arrived; requests sent together
		// can arrive in any order, so callers that compare several sort them first.
		std::vector<VornicTest::FWebServiceRequest> To(const std::string& Method, const std::string& Prefix) const
		{
			std::vector<VornicTest::FWebServiceRequest> Found;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Method == Method && Request.Target.rfind(Prefix, 0) == 0)
				{
					Found.push_back(Request);
				}
			}
			return Found;
		}
		// The same requests sorted by target, then body.
		std::vector<VornicTest::FWebServiceRequest> Sorted(const std::string& Method, const std::string& Prefix) const
		{
			std::vector<VornicTest::FWebServiceRequest> Found = To(Method, Prefix);
			std::sort(Found.begin(), Found.end(), [](const VornicTest::FWebServiceRequest& A, const VornicTest::FWebServiceRequest& B)
			{
				return A.Target != B.Target ? A.Target < B.Target : A.Body < B.Body;
			});
			return Found;
		}
		bool PumpUntil(const std::function<bool()>& Done, double Seconds = 10.0) { return VornicTests::PumpUntil(Done, Seconds); }
		// Lets answers that are not expected arrive before checking that nothing happened.
		void Settle() { VornicTests::PumpUntil([] { return false; }, 0.3); }

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicFriendsManager* Friends = nullptr;
		UVornicLoginManager* Login = nullptr;
		UVornicNewPortalPeopleController* People = nullptr;
	};
}
