// The learning launch: the xAPI launch file, the offline lesson and the answers of the learning
// logins that prepare the statements before the scene opens.
#include "Dom/JsonObject.h"
#include "DEZ/VornicLMSLaunch.h"
#include "DEZ/VornicxAPI.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PlayTestWorld.h"
#include "Readers/VornicLoadingPawn.h"
#include "Tests/ScopedSetting.h"

using namespace VornicPlayTests;

namespace
{
	FString PrivateFile(const TCHAR* Sub, const TCHAR* Name, const FString& Text)
	{
		UsePrivateFolders();
		const FString Root = FPaths::GetPath(FString(UTF8_TO_TCHAR(getenv("TMPDIR"))));
		const FString Path = Root / Sub / Name;
		EXPECT_TRUE(FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM));
		return Path;
	}

	// A record store that refuses at once: no statement leaves the machine.
	const TCHAR* const ClosedEndpoint = TEXT("http://127.0.0.1:1/xapi");
}

TEST(LearningLaunch, OfflineLaunchFileSendsTheLaunchAndOpensTheScene)
{
	const FString Json = FString::Printf(TEXT("{\"endpoint\":\"%s\",\"auth\":\"Basic abc\",\"actor\":{\"name\":\"Ada\",\"mbox\":\"mailto:ada@example.org\"},")
		TEXT("\"registration\":\"reg-1\",\"context\":\"{}\",\"pkg_guid\":\"pkg-1\",\"lesson_guid\":\"lesson-1\",\"lms_offline\":true,\"lesson_title\":\"Valves\"}"),
		ClosedEndpoint);
	const FString Path = PrivateFile(TEXT("tmp"), TEXT("launch.json"), Json);
	const FString Arguments = FString::Printf(TEXT("-scene=/data/lesson.vrpackage -tcapi -tcjson=\"%s\""), *Path);
	FPlayOptions Options;
	Options.Arguments = Arguments;
	FPlayWorld World(Options);

	EXPECT_FALSE(IFileManager::Get().FileExists(*Path)) << "the launch file is deleted after reading";
	const FVornicxAPI& XApi = FVornicxAPI::Get();
	EXPECT_TRUE(XApi.bOfflineLesson);
	EXPECT_EQ(XApi.GetEndpoint(), TEXT("http://127.0.0.1:1/xapi/statements"));
	EXPECT_EQ(XApi.GetActor().name, TEXT("Ada"));
	EXPECT_EQ(XApi.GetActor().mbox, TEXT("mailto:ada@example.org"));
	EXPECT_EQ(XApi.GetMainActivityGUID(), TEXT("lesson-1"));
	EXPECT_TRUE(XApi.GetLastRequestBody().Contains(TEXT("http://adlnet.gov/expapi/verbs/launched")));
	EXPECT_TRUE(XApi.GetLastRequestBody().Contains(TEXT("Valves")));
	EXPECT_FALSE(XApi.GetLastRequestBody().Contains(TEXT("Basic abc"))) << "the authorisation stays in the header";
	EXPECT_EQ(World.GameMode->RunData->LearningGuid, TEXT("pkg-1"));
	EXPECT_FALSE(World.LocalController->IsAuthorising()) << "no learning-system login";
	ASSERT_TRUE(World.LocalController->GetViewerLoadingRequest().IsSet());
	EXPECT_EQ(World.LocalController->GetViewerLoadingRequest()->ScenePath, TEXT("/data/lesson.vrpackage"));
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	FVornicxAPI::Get().bOfflineLesson = false;
}

TEST(LearningLaunch, OnlineLaunchWhoseLoginFailsOpensTheSceneWithTheError)
{
	// The learning-system login refuses an actor that is not JSON before anything is sent.
	const FString Path = PrivateFile(TEXT("tmp"), TEXT("launch-online.json"),
		TEXT("{\"endpoint\":\"http://127.0.0.1:1/xapi\",\"auth\":\"Basic abc\",\"actor\":\"not json\",\"pkg_guid\":\"pkg-7\",\"lesson_guid\":\"lesson-7\"}"));
	FPlayOptions Options;
	Options.Arguments = FString::Printf(TEXT("-scene=/data/online.vrpackage -tcapi -tcjson=\"%s\""), *Path);
	FPlayWorld World(Options);

	EXPECT_FALSE(IFileManager::Get().FileExists(*Path));
	EXPECT_EQ(World.GameMode->RunData->LearningGuid, TEXT("pkg-7"));
	EXPECT_EQ(World.GameMode->RunData->LessonGuid, TEXT("lesson-7"));
	EXPECT_EQ(World.GameMode->LMSError, EVornicLMSError::e_xAPI_ERROR);
	const TOptional<FVornicViewerLoadingRequest>& Request = World.LocalController->GetViewerLoadingRequest();
	ASSERT_TRUE(Request.IsSet());
	EXPECT_EQ(Request->ScenePath, TEXT("/data/online.vrpackage"));
	EXPECT_EQ(Request->Error, EVornicLMSError::e_xAPI_ERROR);
	EXPECT_FALSE(Request->ErrorMessage.IsEmpty());
	EXPECT_FALSE(World.LocalController->IsAuthorising()) << "the authorisation ends with the failure";
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_TRUE(World.GetWorld()->HasBegunPlay());
}

TEST(LearningLaunch, OfflineLaunchWithoutAuthorisationRunsWithoutStatements)
{
	FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x"));
	FVornicxAPI::Get().SetActorData(TEXT("{\"name\":\"old\"}"));
	const FString Path = PrivateFile(TEXT("tmp"), TEXT("launch-noauth.json"), TEXT("{\"lms_offline\":true,\"endpoint\":\"x\"}"));
	const FString Arguments = FString::Printf(TEXT("-scene=/data/l.vrpackage -tcapi -tcjson=\"%s\""), *Path);
	FPlayOptions Options;
	Options.Arguments = Arguments;
	FPlayWorld World(Options);
	EXPECT_TRUE(FVornicxAPI::Get().GetActor().IsEmpty());
	EXPECT_TRUE(World.LocalController->GetViewerLoadingRequest().IsSet());
	FVornicxAPI::Get().bOfflineLesson = false;
}

TEST(LearningLaunch, LaunchFileOutsideOurFoldersIsReadButKept)
{
	const FString Inside = PrivateFile(TEXT("tmp"), TEXT("read.json"), TEXT("[not json"));
	const FString Outside = PrivateFile(TEXT("home"), TEXT("launch.json"), TEXT("{\"pkg_guid\":\"p\",\"actor\":\"{\\\"name\\\":\\\"Bo\\\"}\"}"));
	const FString WrongKind = PrivateFile(TEXT("tmp"), TEXT("launch.txt"), TEXT("{\"actor\": {\"name\": \"Bo\"}, \"context\": {\"n\": 1}}"));
	FString Endpoint, Actor, Registration, Context, Auth, Pkg, Lesson;
	FVornicLMSLaunch Launch;
	AVornicViewerGameMode::ReadTinCanJson(Inside, Endpoint, Actor, Registration, Context, Auth, Pkg, Lesson, Launch);
	EXPECT_FALSE(IFileManager::Get().FileExists(*Inside)) << "deleted even when it could not be parsed";
	EXPECT_TRUE(Pkg.IsEmpty());
	EXPECT_FALSE(Launch.bLMSOffline);

	AVornicViewerGameMode::ReadTinCanJson(Outside, Endpoint, Actor, Registration, Context, Auth, Pkg, Lesson, Launch);
	EXPECT_TRUE(IFileManager::Get().FileExists(*Outside));
	EXPECT_EQ(Pkg, TEXT("p"));
	EXPECT_EQ(Actor, TEXT("{\"name\":\"Bo\"}"));
	AVornicViewerGameMode::ReadTinCanJson(WrongKind, Endpoint, Actor, Registration, Context, Auth, Pkg, Lesson, Launch);
	EXPECT_TRUE(IFileManager::Get().FileExists(*WrongKind));
	// An actor or context given as an object is taken as its condensed JSON text.
	EXPECT_EQ(Actor, TEXT("{\"name\":\"Bo\"}"));
	EXPECT_EQ(Context, TEXT("{\"n\":1}"));

	// The same file past [VornicLearning] MaxLaunchFileBytes is not read.
	VornicTests::FScopedSetting Cap(TEXT("VornicLearning"), TEXT("MaxLaunchFileBytes"), TEXT("16"));
	FString CappedEndpoint, CappedActor, CappedRegistration, CappedContext, CappedAuth, CappedPkg, CappedLesson;
	FVornicLMSLaunch CappedLaunch;
	AVornicViewerGameMode::ReadTinCanJson(Outside, CappedEndpoint, CappedActor, CappedRegistration, CappedContext, CappedAuth, CappedPkg, CappedLesson, CappedLaunch);
	EXPECT_TRUE(CappedPkg.IsEmpty());
	EXPECT_TRUE(CappedActor.IsEmpty());
}

TEST(LearningLaunch, LoginAnswersChooseTheMainActivityByVersion)
{
	FPlayWorld World;
	AVornicViewerGameMode* GameMode = World.GameMode;
	GameMode->OnLMSLoginSuccess(TEXT("Basic x"), ClosedEndpoint, TEXT("T"), 1, TEXT("{}"), TEXT(""), TEXT(""), TEXT("pkg"), TEXT("lesson"));
	EXPECT_EQ(FVornicxAPI::Get().GetMainActivityGUID(), TEXT("pkg"));
	const FString FirstAttempt = FVornicxAPI::Get().GetAttemptGUID();
	GameMode->OnLMSLoginSuccess(TEXT("Basic x"), ClosedEndpoint, TEXT("T"), 2, TEXT("{}"), TEXT(""), TEXT(""), TEXT("pkg"), TEXT("lesson"));
	EXPECT_EQ(FVornicxAPI::Get().GetMainActivityGUID(), TEXT("lesson"));
	EXPECT_NE(FVornicxAPI::Get().GetAttemptGUID(), FirstAttempt);

	GameMode->OnVRLRSLoginSuccess(TEXT("Basic y"), ClosedEndpoint, TEXT("T"), TEXT("{\"name\":\"Cy\"}"), 1, TEXT("learn"), TEXT("lesson2"));
	EXPECT_EQ(FVornicxAPI::Get().GetMainActivityGUID(), TEXT("learn"));
	EXPECT_EQ(FVornicxAPI::Get().GetActor().name, TEXT("Cy"));
	EXPECT_FALSE(FVornicxAPI::Get().bWriteOrganizationID);
	EXPECT_EQ(FVornicxAPI::Get().OrganizationID, -1);

	const FString Attempt = AVornicViewerGameMode::NewAttemptGuid();
	EXPECT_EQ(Attempt.Len(), 36);
	EXPECT_EQ(Attempt, Attempt.ToLower());
	EXPECT_EQ(Attempt[8], TCHAR('-'));
	EXPECT_EQ(Attempt[23], TCHAR('-'));
	FVornicxAPI::Get().ShutDownxAPI();
}

TEST(LearningLaunch, FailedLoginHandsTheErrorToTheLoadingRoad)
{
	FPlayWorld World;
	AVornicViewerGameMode* GameMode = World.GameMode;
	World.LocalController->Standalone_RequestAuth();
	const TWeakObjectPtr<AVornicLoadingPawn> LoginPawn = World.LocalController->GetLoadingPawn();
	ASSERT_TRUE(LoginPawn.IsValid());
	GameMode->OnLMSLoginFailed(TEXT("401"), false, EVornicLMSError::e_xAPI_ERROR);
	EXPECT_EQ(GameMode->LMSError, EVornicLMSError::e_xAPI_ERROR);
	const TOptional<FVornicViewerLoadingRequest>& Request = World.LocalController->GetViewerLoadingRequest();
	ASSERT_TRUE(Request.IsSet());
	EXPECT_EQ(Request->ErrorMessage, TEXT("401"));
	EXPECT_FALSE(World.LocalController->IsAuthorising());
	// The loading road replaces the login's pawn by a new one, and the end of the login leaves the
	// user that new pawn, which shows the error.
	EXPECT_FALSE(LoginPawn.IsValid());
	const AVornicLoadingPawn* Loading = Cast<AVornicLoadingPawn>(World.LocalController->GetPawn());
	ASSERT_TRUE(IsValid(Loading));
	EXPECT_FALSE(Loading->IsActorBeingDestroyed());
	EXPECT_EQ(Loading->GetReportedError(), EVornicLMSError::e_xAPI_ERROR);
}

TEST(LearningLaunch, LaunchParametersFromLinksAndJson)
{
	struct FCase
	{
		const TCHAR* Link;
		bool bOffline;
		const TCHAR* Title;
	};
	const FCase Cases[] = {
		{TEXT("vornic://open?lms_offline=1&lesson_title=Pump%20Basics"), true, TEXT("Pump Basics")},
		{TEXT("LMS_OFFLINE=TRUE&lesson_title=a%26b"), true, TEXT("a&b")},
		{TEXT("x?lms_offline=yes&other=1"), false, TEXT("")},
		{TEXT(""), false, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		const FVornicLMSLaunch Launch = FVornicLMSLaunch::FromUrl(Case.Link);
		EXPECT_EQ(Launch.bLMSOffline, Case.bOffline) << TCHAR_TO_UTF8(Case.Link);
		EXPECT_EQ(Launch.LessonTitle, FString(Case.Title)) << TCHAR_TO_UTF8(Case.Link);
	}

	const TSharedPtr<FJsonObject> Online = MakeShared<FJsonObject>();
	FVornicLMSLaunch().WriteToJson(Online);
	EXPECT_EQ(Online->Values.Num(), 0);
	FVornicLMSLaunch Offline;
	Offline.bLMSOffline = true;
	Offline.LessonTitle = TEXT("Valves");
	const TSharedPtr<FJsonObject> Written = MakeShared<FJsonObject>();
	Offline.WriteToJson(Written);
	const FVornicLMSLaunch Read = FVornicLMSLaunch::FromJson(Written);
	EXPECT_TRUE(Read.bLMSOffline);
	EXPECT_EQ(Read.LessonTitle, TEXT("Valves"));
}
