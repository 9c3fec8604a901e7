// Learning records on scene start: which runs ask the web service for the user's default record
// store, and how the store's answer prepares the xAPI client.
#include "SceneTestSupport.h"

#include "Data/VornicData.h"
#include "DEZ/VornicxAPI.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Base64.h"
#include "Package/VRPackageMetaData.h"

using namespace VornicPlayTests;

namespace
{
	// Requests go to a closed local port: they fail at once and reach no outside service.
	void UseUnreachableWebService()
	{
		// The variable belongs to the process and stays set for tests that run later in it. The
		// tests that call this do so before they build their world.
		FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("http://127.0.0.1:9"));
	}

	FPlayOptions WithArguments(const TCHAR* Arguments, ENetMode NetMode = NM_Standalone)
	{
		FPlayOptions Options;
		Options.Arguments = Arguments;
		Options.NetMode = NetMode;
		return Options;
	}

	// Meets the conditions for a request at once: scene mode, learning data and, if wanted, a
	// signed-in user. Tests then take away single conditions. The empty last argument of the
	// sign-in means a user without an organisation, and a signed-out user still gets a mail
	// address and a name, so only the flag tells the two apart.
	void PrepareScene(FPlayWorld& World, bool bSignedIn)
	{
		World.GameState->GetUIManager()->SetUIMode(EUIMode::eSCENE);
		World.GameState->SetHasLearningData(true);
		World.GetGameInstance()->GetLoginManager()->SetSignedInUser(bSignedIn, TEXT("ana@example.test"), TEXT("Ana"), {});
	}
}

TEST(LearningStart, OnlyDirectRunsWithLearningDataAndAUserAsk)
{
	UseUnreachableWebService();
	struct FCase
	{
		const char* Name;
		const TCHAR* Arguments;
		bool bSignedIn;
		bool bLearningData;
		bool bSceneMode;
		int32 Expected;
	};
	// The first row meets all conditions and asks once. Each of the others differs from it in a
	// single condition, so a wrong count points directly at the condition that was not respected.
	const FCase Cases[] = {
		{"signed-in user", TEXT(""), true, true, true, 1},
		{"not signed in, no stored package", TEXT(""), false, true, true, 0},
		{"learning launch", TEXT("-learning_guid=L-1"), true, true, true, 0},
		{"no learning data", TEXT(""), true, false, true, 0},
		{"portal mode", TEXT(""), true, true, false, 0},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh world for each row starts the request counter at zero; the arguments also have
		// to be there when the world is built.
		FPlayWorld World(WithArguments(Case.Arguments));
		PrepareScene(World, Case.bSignedIn);
		World.GameState->SetHasLearningData(Case.bLearningData);
		if (!Case.bSceneMode)
		{
			// This has to come after PrepareScene, which has just set the scene mode.
			World.GameState->GetUIManager()->SetUIMode(EUIMode::ePORTAL);
		}
		World.GameState->HandleHasLearningDataOnSceneStart();
		EXPECT_EQ(World.GameState->NumDefaultLRSRequests, Case.Expected) << Case.Name;
		// The request fails quickly, but its answer arrives later; ticking gives it time to come
		// in while the world still exists.
		World.TickFor(0.2f);
	}
}

TEST(LearningStart, ClientsHaveNoGameModeAndNeverAsk)
{
	UseUnreachableWebService();
	FPlayWorld World;
	PrepareScene(World, true);
	// In Unreal the game mode exists only on the authority. Taking it away is the only difference
	// from the row that asks, so the count of zero comes from the missing game mode and not from
	// the net mode, which is left alone.
	World.GetWorld()->SetAuthGameMode(nullptr);
	World.GameState->HandleHasLearningDataOnSceneStart();
	EXPECT_EQ(World.GameState->NumDefaultLRSRequests, 0);
}

TEST(LearningStart, PurchasedStoredPackageAsksWithoutASignedInUser)
{
	UseUnreachableWebService();
	FPlayWorld World;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// Without the database no stored package can be found, and the outcome would say nothing about
	// the rule, so the test is skipped rather than failed.
	if (!Database || !Database->IsDBInitialized())
	{
		GTEST_SKIP() << "no settings database in this run";
	}
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Guid = TEXT("PKG-LEARN-1");
	Record->Title = TEXT("Bought Lesson");
	Record->Category = EModelCategory::ePURCHASED;
	ASSERT_TRUE(Database->AddVRItem(Record, false));
	// The running package is tied to the stored record by this GUID. The record's category then
	// stands in for the sign-in: the same signed-out user without a stored package asks zero times
	// in the table above, here once.
	World.GetGameInstance()->GetContentManager()->RunningPackageGUID = Record->Guid;
	PrepareScene(World, false);
	World.GameState->HandleHasLearningDataOnSceneStart();
	EXPECT_EQ(World.GameState->NumDefaultLRSRequests, 1);
	World.TickFor(0.2f);
}

TEST(LearningStart, StoreAnswerPreparesTheClientAndSendsLaunched)
{
	FPlayWorld World;
	PrepareScene(World, true);
	TSharedPtr<FVRPackageMetaData> Package = MakeShared<FVRPackageMetaData>();
	Package->Guid = TEXT("PKG-9");
	Package->Title = TEXT("Pump Basics");
	// The answer is handed in directly, so no request for the record store is needed. The sign-in
	// has to come first, because the actor of the statements is built from the signed-in user.
	World.GameState->OnDefaultLRSReceived(Package, TEXT("https://lrs.test/xapi/"), TEXT("key"), TEXT("secret"));

	FVornicxAPI& XApi = FVornicxAPI::Get();
	EXPECT_EQ(XApi.GetMainActivityGUID(), TEXT("PKG-9"));
	const FString Attempt = XApi.GetAttemptGUID();
	// An attempt GUID in its hyphenated form has 32 hexadecimal digits and 4 hyphens, 36
	// characters in all; the first hyphen follows eight digits, at index 8. Lower case is checked
	// separately.
	EXPECT_EQ(Attempt.Len(), 36);
	EXPECT_EQ(Attempt, Attempt.ToLower());
	EXPECT_EQ(Attempt[8], TCHAR('-'));
	// The mailbox is the signed-in user's mail address with the "mailto:" prefix put in front.
	EXPECT_EQ(XApi.GetActor().mbox, TEXT("mailto:ana@example.test"));
	EXPECT_EQ(XApi.GetActor().objectType, TEXT("Agent"));
	EXPECT_TRUE(XApi.GetLastRequestBody().Contains(TEXT("launched")));
	EXPECT_TRUE(XApi.GetLastRequestBody().Contains(TEXT("Pump Basics")));
	// The store's credentials are needed to send the statement but must not be part of its body.
	EXPECT_FALSE(XApi.GetLastRequestBody().Contains(TEXT("secret")));
}

TEST(LearningStart, OrganisationFollowsSignInAndPublisher)
{
	struct FCase
	{
		const char* Name;
		bool bSignedIn;
		bool bOrganisation;
		int32 Publisher;
		bool bExpectedFlag;
		int32 ExpectedId;
	};
	// For a signed-in user the flag depends on having an organisation, whose 77 then wins over the
	// publisher's 12; without one the publisher's 12 is still stored but the flag stays off. For a
	// signed-out user the flag depends on the publisher, where -1 means none.
	const FCase Cases[] = {
		{"signed in with organisation", true, true, 12, true, 77},
		{"signed in without organisation", true, false, 12, false, 12},
		{"not signed in, publisher", false, false, 12, true, 12},
		{"not signed in, no publisher", false, false, -1, false, -1},
	};
	for (const FCase& Case : Cases)
	{
		FPlayWorld World;
		TOptional<FDataOrganizationInfo> Organisation;
		if (Case.bOrganisation)
		{
			Organisation = FDataOrganizationInfo{77, TEXT("Org")};
		}
		World.GetGameInstance()->GetLoginManager()->SetSignedInUser(Case.bSignedIn, TEXT("u@example.test"), TEXT("U"), Organisation);
		World.GameState->GetVornicData()->SetPublisherID(Case.Publisher);
		// Sign-in and publisher have to be set before this call, which works the organisation out
		// from them.
		World.GameState->OnDefaultLRSReceived(MakeShared<FVRPackageMetaData>(), TEXT("https://lrs.test/"), TEXT("k"), TEXT("s"));
		// The client is one shared object that outlives the worlds of this loop. Each answer
		// therefore has to write both values: the second row passes only if the flag set by the
		// first is cleared again.
		EXPECT_EQ(FVornicxAPI::Get().bWriteOrganizationID, Case.bExpectedFlag) << Case.Name;
		EXPECT_EQ(FVornicxAPI::Get().OrganizationID, Case.ExpectedId) << Case.Name;
	}
}
