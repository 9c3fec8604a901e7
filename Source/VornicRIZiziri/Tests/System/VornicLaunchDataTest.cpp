// Launch texts to launch descriptions: options, switches, protocol links and their limits.
#include <gtest/gtest.h>

#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Managers/VornicHardwareManager.h"
#include "System/VornicDirectorCameraRun.h"
#include "System/VornicRIZiziriTypes.h"

namespace
{
	std::string Utf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	struct FLaunchCase
	{
		const char16_t* Text;
		const char16_t* Scene;
		ENavigationMode Navigation;
		bool bPortal;
	};

	class LaunchTextTest : public ::testing::TestWithParam<FLaunchCase>
	{
	};

	TEST_P(LaunchTextTest, SceneNavigationAndPortal)
	{
		const FLaunchCase& Case = GetParam();
		const FLaunchData Data{FString(Case.Text)};
		EXPECT_EQ(Data.Scene, FString(Case.Scene)) << Utf8(FString(Case.Text));
		EXPECT_EQ(Data.NavigationMode, Case.Navigation) << Utf8(FString(Case.Text));
		EXPECT_EQ(Data.bPortalMode, Case.bPortal) << Utf8(FString(Case.Text));
	}

	INSTANTIATE_TEST_SUITE_P(Texts, LaunchTextTest,
		::testing::Values(
			FLaunchCase{u"", u"", ENavigationMode::eNone, true},
			FLaunchCase{u"-scene=\"/tmp/my scene.vrpackage\" -Desktop", u"/tmp/my scene.vrpackage", ENavigationMode::eDesktop, false},
			FLaunchCase{u"-SCENE='a \"b\" c' -mobile", u"a \"b\" c", ENavigationMode::eMobile, false},
			// The dashed form wins wherever it stands; of two dashed ones the first wins.
			FLaunchCase{u"scene=plain -scene=dashed -scene=second", u"dashed", ENavigationMode::eNone, false},
			FLaunchCase{u"scene=plain", u"plain", ENavigationMode::eNone, false},
			// Not matched inside other keys.
			FLaunchCase{u"-seamless_scene=x -sceneguid=y", u"", ENavigationMode::eNone, false},
			FLaunchCase{u"-scene=", u"", ENavigationMode::eNone, true},
			FLaunchCase{u"-scene=\"\" -Desktop", u"", ENavigationMode::eDesktop, true},
			FLaunchCase{u"-scene=   spaced", u"spaced", ENavigationMode::eNone, false},
			FLaunchCase{u"-PortalMode -scene=s", u"s", ENavigationMode::eNone, true},
			// Switches stand alone; the table's order decides between several.
			FLaunchCase{u"-VRMobile -scene=s", u"s", ENavigationMode::eVRMobile, false},
			FLaunchCase{u"-DirectorCamera360 -scene=s", u"s", ENavigationMode::eDirectorCamera360, false},
			FLaunchCase{u"-Mech -VR -scene=s", u"s", ENavigationMode::eVR, false},
			FLaunchCase{u"-ARMode -scene=s", u"s", ENavigationMode::eNone, false},
			FLaunchCase{u"-ARMode -Nav360 -scene=s", u"s", ENavigationMode::e360, false},
			FLaunchCase{u"/Desktop -scene=s", u"s", ENavigationMode::eDesktop, false},
			FLaunchCase{u"x-Desktop -scene=s", u"s", ENavigationMode::eNone, false},
			// A switch inside a quoted value is part of the value.
			FLaunchCase{u"-scene=\"a -VR\"", u"a -VR", ENavigationMode::eNone, false}));

	TEST(LaunchData, FieldsFromOptions)
	{
		const FLaunchData Data(TEXT("-sceneguid=G -home_guid=H -VCLocale=de-DE -WrittenLocale=fr -serverjson=/s.json "
									"-key_login=K -seamless_scene=SS -localpkg=LP -schedule=SC -guid=\"{C}\" -invite=I "
									"-sm -MR -360Image -quality=2"));
		EXPECT_EQ(Data.SceneGuid, TEXT("G"));
		EXPECT_EQ(Data.HomeGuid, TEXT("H"));
		EXPECT_EQ(Data.VoiceCommandsLocale, TEXT("de-DE"));
		EXPECT_EQ(Data.WrittenLocale, TEXT("fr"));
		EXPECT_EQ(Data.ServerJson, TEXT("/s.json"));
		EXPECT_EQ(Data.KeyLogin, TEXT("K"));
		EXPECT_EQ(Data.SeamlessScene, TEXT("SS"));
		EXPECT_EQ(Data.LocalPackage, TEXT("LP"));
		EXPECT_EQ(Data.Schedule, TEXT("SC"));
		EXPECT_EQ(Data.ContentGuid, TEXT("{C}"));
		EXPECT_EQ(Data.Invite, TEXT("I"));
		EXPECT_TRUE(Data.bSM);
		EXPECT_TRUE(Data.bMixedReality);
		EXPECT_TRUE(Data.b360Image);
		EXPECT_EQ(Data.Quality, 2);
		EXPECT_FALSE(Data.bPortalMode);
	}

	TEST(LaunchData, QualityAndLearningGroups)
	{
		EXPECT_EQ(FLaunchData(TEXT("")).Quality, -1);
		EXPECT_EQ(FLaunchData(TEXT("-quality=high")).Quality, 0);
		EXPECT_EQ(FLaunchData(TEXT("-quality=3x")).Quality, 3);

		const FLaunchData TinCan(TEXT("-tcapi -tcjson=/tmp/l.json -learning_guid=L -lesson_guid=S"));
		EXPECT_TRUE(TinCan.bTinCanAPI);
		EXPECT_EQ(TinCan.TinCanJson, TEXT("/tmp/l.json"));
		EXPECT_TRUE(TinCan.LearningGuid.IsEmpty());
		EXPECT_TRUE(TinCan.LessonGuid.IsEmpty());

		const FLaunchData Lms(TEXT("-tcjson=/tmp/l.json -learning_guid=L -lesson_guid=S"));
		EXPECT_FALSE(Lms.bTinCanAPI);
		EXPECT_TRUE(Lms.TinCanJson.IsEmpty());
		EXPECT_EQ(Lms.LearningGuid, TEXT("L"));
		EXPECT_EQ(Lms.LessonGuid, TEXT("S"));
	}

	TEST(LaunchData, DirectorCameraSettings)
	{
		const FLaunchData Data(TEXT("-DirectorCamera -camid=\"A0B1C2D3-0000-0000-0000-000000000001, b, ,c\" -startframe=5 -endframe=9 -RenderWidth=640 "
									"-RenderHeight=480 -OutputFolder=/out -FOV=72.5"));
		ASSERT_EQ(Data.NavigationMode, ENavigationMode::eDirectorCamera);
		ASSERT_EQ(Data.DirectorCameraData.CameraIds.Num(), 4);
		EXPECT_EQ(Data.DirectorCameraData.CameraIds[2], FVornicGUID(0, FString()));
		EXPECT_EQ(Data.DirectorCameraData.CameraIds[0], FVornicGUID(0, FString(TEXT("A0B1C2D3-0000-0000-0000-000000000001"))));
		EXPECT_EQ(Data.DirectorCameraData.StartFrame, 5);
		EXPECT_EQ(Data.DirectorCameraData.EndFrame, 9);
		EXPECT_EQ(Data.DirectorCameraData.RenderWidth, 640);
		EXPECT_EQ(Data.DirectorCameraData.RenderHeight, 480);
		EXPECT_EQ(Data.DirectorCameraData.OutputFolder, TEXT("/out"));
		EXPECT_FLOAT_EQ(Data.DirectorCameraData.FOV, 72.5f);
		EXPECT_FALSE(Data.DirectorCameraData.bRender360);

		// Without quotes the list ends at the first space; other modes leave the settings zero.
		EXPECT_EQ(FLaunchData(TEXT("-DirectorCamera360 -camid=a, b")).DirectorCameraData.CameraIds.Num(), 2);
		EXPECT_TRUE(FLaunchData(TEXT("-DirectorCamera360 -camid=a")).DirectorCameraData.bRender360);
		EXPECT_EQ(FLaunchData(TEXT("-Desktop -camid=a -startframe=3")).DirectorCameraData.StartFrame, 0);
	}

	TEST(LaunchData, ProtocolLinkBecomesOptions)
	{
		const FLaunchData Data(TEXT("-protocol=\"vornicvr://open?scene=a%20b&Desktop&guid=x-1_y#frag=1\""));
		EXPECT_EQ(Data.Scene, TEXT("a b"));
		EXPECT_EQ(Data.NavigationMode, ENavigationMode::eDesktop);
		EXPECT_EQ(Data.ContentGuid, TEXT("x-1_y"));
		EXPECT_TRUE(Data.Arguments.EndsWith(TEXT(" -scene=\"a b\" -Desktop -guid=\"x-1_y\"")));

		// The command line's own options come first and win.
		const FLaunchData Earlier(TEXT("-Mech -scene=mine -protocol=\"x://h?scene=theirs&Desktop\""));
		EXPECT_EQ(Earlier.Scene, TEXT("mine"));
		EXPECT_EQ(Earlier.NavigationMode, ENavigationMode::eDesktop);

		// No query: nothing appended.
		const FLaunchData NoQuery(TEXT("-protocol=vornicvr://open/scene=x"));
		EXPECT_EQ(NoQuery.Arguments, TEXT("-protocol=vornicvr://open/scene=x"));
		EXPECT_TRUE(NoQuery.Scene.IsEmpty());
	}

	// A login key a link gives is known as the link's: signing in with it needs the user's yes. The
	// command line's own key (or one of the options file it names) is its own, and wins.
	TEST(LaunchData, ALinksLoginKeyIsKnownAsTheLinks)
	{
		const FString OptionsFile = FPaths::Combine(FPlatformProcess::UserTempDir(), FString::Printf(TEXT("vornic_key_options_%d.txt"), FPlatformProcess::GetCurrentProcessId()));
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("-key_login=K-file"), *OptionsFile));
		struct FCase
		{
			FString Launch;
			const TCHAR* Key;
			bool bFromLink;
		};
		const FCase Cases[] = {
			{TEXT("-protocol=\"vornic://open?key_login=K-link\""), TEXT("K-link"), true},
			{TEXT("-protocol=\"vornic://open?KEY_LOGIN=K-link\""), TEXT("K-link"), true},
			{TEXT("-key_login=K-own"), TEXT("K-own"), false},
			{TEXT("-key_login=K-own -protocol=\"vornic://open?key_login=K-link\""), TEXT("K-own"), false},
			{TEXT("-protocol=\"vornic://open?key_login=K-link\" -key_login=K-own"), TEXT("K-own"), false},
			{TEXT("-protocol_debug=\"") + OptionsFile + TEXT("\""), TEXT("K-file"), false},
			{TEXT("-protocol=\"vornic://open?scene=s\""), TEXT(""), false},
		};
		for (const FCase& Case : Cases)
		{
			const FLaunchData Data(Case.Launch);
			EXPECT_EQ(Data.KeyLogin, Case.Key) << Utf8(Case.Launch);
			EXPECT_EQ(Data.bKeyLoginFromLink, Case.bFromLink) << Utf8(Case.Launch);
		}
		IFileManager::Get().Delete(*OptionsFile);
	}

	// An empty login key is no key: what follows it is another argument, never taken for the key.
	TEST(LaunchData, AnEmptyLoginKeyIsNoKey)
	{
		const TCHAR* Launches[] = {
			TEXT("-key_login="),
			TEXT("-key_login= K-next"),
			TEXT("-key_login=\t-scene=s"),
			TEXT("-key_login=\"\" K-next"),
			TEXT("-key_login= -protocol=\"vornic://open?key_login=K-link\""),
			TEXT("-protocol=\"vornic://open?key_login=&scene=s\""),
		};
		for (const TCHAR* Launch : Launches)
		{
			const FLaunchData Data(Launch);
			EXPECT_TRUE(Data.KeyLogin.IsEmpty()) << Utf8(FString(Launch)) << " gave " << Utf8(Data.KeyLogin);
			EXPECT_FALSE(Data.bKeyLoginFromLink) << Utf8(FString(Launch));
		}
		// Other options keep their value after blanks.
		EXPECT_EQ(FLaunchData(TEXT("-key_login= K-next -scene=  s")).Scene, TEXT("s"));
	}

	TEST(LaunchData, LinkCannotAddLearningLaunchOptions)
	{
		const TCHAR* Links[] = {
			TEXT("-protocol=\"x://h?tcapi&tcjson=/tmp/evil.json&scene=s\""),
			TEXT("-protocol=\"x://h?TCAPI&TcJson=/tmp/evil.json&scene=s\""),
			// Encoded names decode to the same words.
			TEXT("-protocol=\"x://h?%74capi&%74cjson=/tmp/evil.json&scene=s\""),
			// A value that closes its quote to start options of its own is dropped.
			TEXT("-protocol=\"x://h?scene=s&guid=a%22%20-tcapi%20-tcjson=%22/tmp/evil.json\""),
			// A name that is not a plain word is dropped.
			TEXT("-protocol=\"x://h?scene=s&x%20-tcapi%20-tcjson=/tmp/evil.json\""),
			// Inside a quoted value an option is not an option.
			TEXT("-tcapi -protocol=\"x://h?scene=s%20-tcjson=/tmp/evil.json\""),
		};
		for (const TCHAR* Link : Links)
		{
			const FLaunchData Data(Link);
			EXPECT_TRUE(Data.TinCanJson.IsEmpty()) << Utf8(FString(Link));
			EXPECT_EQ(Data.bTinCanAPI, FString(Link).StartsWith(TEXT("-tcapi"))) << Utf8(FString(Link));
			EXPECT_TRUE(Data.Scene.StartsWith(TEXT("s"))) << Utf8(FString(Link));
		}
		// Control characters in a value drop it.
		EXPECT_TRUE(FLaunchData(TEXT("-protocol=\"x://h?scene=a%0Ab\"")).Scene.IsEmpty());
	}

	// A link is one click on a web page away: it never makes the run a frame renderer, a summary or a
	// dedicated server, never names a folder or a file to read, and gives ids as identifier text.
	// The command line keeps every one of those options.
	TEST(LaunchData, ALinkSkipsWhatWritesFilesChoosesFoldersOrPicksTheRunAndGivesIdsAsIdentifiers)
	{
		const FString Options = TEXT("DirectorCamera&OutputFolder=%2Fhome%2Fu%2F.config%2Fautostart&startframe=0&endframe=100000&RenderWidth=16384")
								TEXT("&RenderHeight=16384&FOV=90&camid=a&SceneSummary&SceneSummaryTimeout=9&serverjson=%7B%7D&protocol_debug=%2Fetc%2Fpasswd");
		const FLaunchData Linked(TEXT("-protocol=\"vornic://open?scene=tour.vrsim&") + Options + TEXT("\""));
		EXPECT_EQ(Linked.Scene, TEXT("tour.vrsim"));
		EXPECT_EQ(Linked.NavigationMode, ENavigationMode::eNone);
		EXPECT_TRUE(Linked.DirectorCameraData.OutputFolder.IsEmpty());
		EXPECT_FALSE(Linked.HasSwitch(TEXT("SceneSummary")));
		EXPECT_TRUE(Linked.ServerJson.IsEmpty());
		for (const TCHAR* Key : {TEXT("OutputFolder"), TEXT("endframe"), TEXT("RenderWidth"), TEXT("camid"), TEXT("SceneSummaryTimeout"), TEXT("protocol_debug")})
		{
			EXPECT_TRUE(Linked.GetArgValue(Key, TEXT("")).IsEmpty()) << Utf8(FString(Key));
		}
		EXPECT_EQ(FLaunchData(TEXT("-protocol=\"vornic://open?DirectorCamera360&Desktop\"")).NavigationMode, ENavigationMode::eDesktop);

		// The same options on the command line are taken.
		const FLaunchData Typed(TEXT("-scene=tour.vrsim -DirectorCamera -OutputFolder=frames -endframe=4 -camid=a -SceneSummary -serverjson={}"));
		EXPECT_EQ(Typed.NavigationMode, ENavigationMode::eDirectorCamera);
		EXPECT_EQ(Typed.DirectorCameraData.OutputFolder, TEXT("frames"));
		EXPECT_EQ(Typed.DirectorCameraData.EndFrame, 4);
		EXPECT_TRUE(Typed.HasSwitch(TEXT("SceneSummary")));
		EXPECT_EQ(Typed.ServerJson, TEXT("{}"));

		// Ids from a link: letters, digits, "-" and "_" (a braced GUID too); a path or an address is dropped.
		const FLaunchData Ids(TEXT("-protocol=\"vornic://open?sceneguid=0123abcd-ef45-6789-abcd-ef0123456789&guid=%7B0123abcdef%7D")
							  TEXT("&home_guid=..%2F..%2Fetc&schedule=a%2Fb&learning_guid=x.y&lesson_guid=l_1\""));
		EXPECT_EQ(Ids.SceneGuid, TEXT("0123abcd-ef45-6789-abcd-ef0123456789"));
		EXPECT_EQ(Ids.ContentGuid, TEXT("{0123abcdef}"));
		EXPECT_TRUE(Ids.HomeGuid.IsEmpty());
		EXPECT_TRUE(Ids.Schedule.IsEmpty());
		EXPECT_TRUE(Ids.LearningGuid.IsEmpty());
		EXPECT_EQ(Ids.LessonGuid, TEXT("l_1"));
		EXPECT_EQ(FLaunchData(TEXT("-protocol=\"vornic://open?guid=x%3Dy\"")).ContentGuid, TEXT(""));
		EXPECT_EQ(FLaunchData(TEXT("-guid=x=y")).ContentGuid, TEXT("x=y"));
	}

	TEST(LaunchData, ALinksSceneOptionsFollowTheRuleOfEveryLinksScene)
	{
		struct FCase
		{
			const TCHAR* Query;
			const TCHAR* Scene;
			const TCHAR* LocalPackage;
			const TCHAR* SeamlessScene;
		};
		const FCase Cases[] = {
			{TEXT("scene=..%2F..%2F..%2Fetc%2Fpasswd"), TEXT(""), TEXT(""), TEXT("")},
			{TEXT("scene=%2Fetc%2Fpasswd&Desktop"), TEXT(""), TEXT(""), TEXT("")},
			{TEXT("SCENE=file:///etc/passwd"), TEXT(""), TEXT(""), TEXT("")},
			{TEXT("scene=~/p.vrpackage"), TEXT(""), TEXT(""), TEXT("")},
			{TEXT("scene=%5C%5Chost%5Cshare%5Cp.vrpackage"), TEXT(""), TEXT(""), TEXT("")},
			{TEXT("scene=https://h/p.vrpackage&localpkg=%2Fetc%2Fpasswd"), TEXT("https://h/p.vrpackage"), TEXT(""), TEXT("")},
			{TEXT("seamless_scene=..%2Fsecret&Seamless_Scene=%2Fetc%2Fshadow"), TEXT(""), TEXT(""), TEXT("")},
			// What the rule lets through reaches the run as before.
			{TEXT("scene=%2Fhome%2Fu%2Fp.vrpackage&localpkg=share-7"), TEXT("/home/u/p.vrpackage"), TEXT("share-7"), TEXT("")},
			{TEXT("seamless_scene=0123456789abcdef0123456789abcdef"), TEXT(""), TEXT(""), TEXT("0123456789abcdef0123456789abcdef")},
			{TEXT("scene=tour.vrsim"), TEXT("tour.vrsim"), TEXT(""), TEXT("")},
		};
		for (const FCase& Case : Cases)
		{
			const FLaunchData Data(FString(TEXT("-protocol=\"vornicvr://open?")) + Case.Query + TEXT("\""));
			EXPECT_EQ(Data.Scene, Case.Scene) << Utf8(FString(Case.Query));
			EXPECT_EQ(Data.LocalPackage, Case.LocalPackage) << Utf8(FString(Case.Query));
			EXPECT_EQ(Data.SeamlessScene, Case.SeamlessScene) << Utf8(FString(Case.Query));
		}
		// The rule is a link's: the command line names what it wants.
		EXPECT_EQ(FLaunchData(TEXT("-scene=/etc/hosts")).Scene, TEXT("/etc/hosts"));
		// A refused scene leaves the run in the portal, and the rest of the link is still read.
		const FLaunchData Refused(TEXT("-protocol=\"vornicvr://open?scene=%2Fetc%2Fpasswd&Desktop\""));
		EXPECT_TRUE(Refused.bPortalMode);
		EXPECT_EQ(Refused.NavigationMode, ENavigationMode::eDesktop);
	}

	TEST(LaunchData, DebugProtocolFileIsReadBeforeTheProtocol)
	{
		const FString File = FPaths::Combine(FPlatformProcess::UserTempDir(), FString::Printf(TEXT("vornic_launch_%d.txt"), FPlatformProcess::GetCurrentProcessId()));
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("-protocol=\"x://h?scene=from%20file&Mobile\""), *File));
		const FLaunchData FromFile(TEXT("-protocol_debug=") + File);
		EXPECT_EQ(FromFile.Scene, TEXT("from file"));
		EXPECT_EQ(FromFile.NavigationMode, ENavigationMode::eMobile);

		// A protocol already on the command line comes first and wins.
		const FLaunchData Direct(TEXT("-protocol=\"x://h?scene=direct\" -protocol_debug=") + File);
		EXPECT_EQ(Direct.Scene, TEXT("direct"));

		const FLaunchData Missing(TEXT("-protocol_debug=/nonexistent/file.txt"));
		EXPECT_EQ(Missing.Arguments, TEXT("-protocol_debug=/nonexistent/file.txt"));
		IFileManager::Get().Delete(*File);
	}

	TEST(LaunchData, StartDataResolvesFirstPersonVR)
	{
		FVornicViewerStartData Start;
		EXPECT_EQ(Start.Quality, -1);
		EXPECT_TRUE(Start.bNoGroundNode);
		Start.NavigationType = ENavigationMode::eVRFPS;
		FDeviceData Desktop;
		EXPECT_EQ(Start.GetNavigationType(Desktop), ENavigationMode::eVR);
		FDeviceData Headset;
		Headset.bHasHMD = true;
		Headset.Platform = EOSPlatform::eAndroid;
		EXPECT_EQ(Start.GetNavigationType(Headset), ENavigationMode::eVROculusMobile);
		EXPECT_EQ(FLaunchData(TEXT("-VR")).GetNavigationType(Headset, false), ENavigationMode::eVROculusMobile);
		EXPECT_EQ(FLaunchData(TEXT("-ARMode")).GetNavigationType(Headset, true), ENavigationMode::eAR);
		Start.NavigationType = ENavigationMode::eMobile;
		EXPECT_EQ(Start.GetNavigationType(Headset), ENavigationMode::eMobile);
	}

	// What the director camera refuses before anything loads; a good launch gives no reason.
	TEST(LaunchData, DirectorCameraOptionsThatCannotBeFollowedAreRefused)
	{
		struct FCase
		{
			const char16_t* Options;
			const char16_t* Reason;
		};
		const FCase Cases[] = {
			{u"-startframe=2 -endframe=7 -RenderWidth=640 -RenderHeight=480 -FOV=72.5", u""},
			{u"-endframe=0", u""},
			{u"-startframe=7 -endframe=2", u"-startframe=7 comes after -endframe=2"},
			{u"-startframe=3", u"-startframe=3 comes after -endframe=0"},
			{u"-endframe=two", u"-endframe=two is not a frame number"},
			{u"-endframe=-1", u"-endframe=-1 is not a frame number"},
			{u"-endframe=99999999999", u"-endframe=99999999999 is not a frame number"},
			{u"-RenderWidth=640", u""},
			{u"-RenderHeight=360", u""},
			{u"-RenderWidth=0 -RenderHeight=10", u"-RenderWidth=0 is not a frame width"},
			{u"-RenderWidth=16385 -RenderHeight=10", u"-RenderWidth=16385 is not a frame width"},
			{u"-RenderWidth=640 -RenderHeight=x", u"-RenderHeight=x is not a frame height"},
			{u"-RenderWidth=16384 -RenderHeight=1", u""},
			{u"-FOV=wide", u"-FOV=wide is not a field of view"},
			{u"-FOV=180", u"-FOV=180 is not a field of view"},
			{u"-FOV=0,5", u"-FOV=0,5 is not a field of view"},
		};
		for (const FCase& Case : Cases)
		{
			const FString Reason = FVornicDirectorCameraRun::CheckOptions(FLaunchData(FString(TEXT("-DirectorCamera ")) + Case.Options));
			SCOPED_TRACE(Utf8(Case.Options));
			if (FString(Case.Reason).IsEmpty())
			{
				EXPECT_TRUE(Reason.IsEmpty()) << Utf8(Reason);
			}
			else
			{
				EXPECT_NE(Reason.Find(Case.Reason), INDEX_NONE) << Utf8(Reason);
			}
		}
		// A 360 run ignores the frame range; its numbers must still be numbers.
		EXPECT_TRUE(FVornicDirectorCameraRun::CheckOptions(FLaunchData(TEXT("-DirectorCamera360 -startframe=3"))).IsEmpty());
		EXPECT_FALSE(FVornicDirectorCameraRun::CheckOptions(FLaunchData(TEXT("-DirectorCamera360 -startframe=x"))).IsEmpty());
	}

	// The process's own scene: files relative to the working folder become absolute, links, absolute
	// paths and bare package ids stay.
	TEST(LaunchData, ACommandLineSceneThatIsAFileIsTakenFromTheWorkingFolder)
	{
		const FString Here = FPaths::ConvertRelativePathToFull(TEXT("."));
		const FString Present = FString::Printf(TEXT("vornic-launch-scene-%u.vrpackage"), FPlatformProcess::GetCurrentProcessId());
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *Present));
		const FString Named = FString::Printf(TEXT("vornic-launch-scene-%u"), FPlatformProcess::GetCurrentProcessId());
		ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *Named));
		EXPECT_EQ(FLaunchData::ResolveCommandLineScene(Present), FPaths::Combine(Here, Present));
		EXPECT_EQ(FLaunchData::ResolveCommandLineScene(TEXT("./") + Present), FPaths::Combine(Here, Present));
		// A file without an extension is still a file.
		EXPECT_EQ(FLaunchData::ResolveCommandLineScene(Named), FPaths::Combine(Here, Named));
		// A name that can only be a file is one even when it is missing, so that it is reported missing.
		EXPECT_EQ(FLaunchData::ResolveCommandLineScene(TEXT("sub/missing.vrpackage")), FPaths::Combine(Here, TEXT("sub/missing.vrpackage")));
		EXPECT_EQ(FLaunchData::ResolveCommandLineScene(TEXT("missing.vrsim")), FPaths::Combine(Here, TEXT("missing.vrsim")));
		for (const TCHAR* Kept : {TEXT("https://example.org/a.vrpackage"), TEXT("/abs/a.vrpackage"), TEXT("5A3F0C2E7B144D6A"), TEXT("")})
		{
			EXPECT_EQ(FLaunchData::ResolveCommandLineScene(Kept), FString(Kept)) << Utf8(Kept);
		}
		IFileManager::Get().Delete(*Present);
		IFileManager::Get().Delete(*Named);
	}
}
