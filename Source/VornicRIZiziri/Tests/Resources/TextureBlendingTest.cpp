// Texture blending: the per-pixel rule in single precision, images made by ImageMagick blended into
// a PNG under a fresh name, the inputs that give no image, and blends that end with their scene or
// whose name is taken meanwhile.
#include "ResourcesTestWorld.h"

#include "../Readers/ReaderTestKit.h"
#include "Misc/Crc.h"
#include "Tests/ScopedSetting.h"
#include "TestServers.h"

#include <chrono>
#include <set>
#include <thread>

using namespace VornicResourcesTests;

TEST(TextureBlending, TheOverlayIsWeightedByItsAlphaAndTheBaseKeepsItsOwn)
{
	struct FCase
	{
		FColor Base;
		FColor Overlay;
		FColor Out;
	};
	const FCase Cases[] = {
		// Opaque replaces the colour, transparent keeps it; the alpha is always the base's.
		{FColor(10, 20, 30, 40), FColor(200, 150, 100, 255), FColor(200, 150, 100, 40)},
		{FColor(10, 20, 30, 40), FColor(200, 150, 100, 0), FColor(10, 20, 30, 40)},
		// a = 128/255: 255 over 0 gives 128, 0 over 255 gives 126 (126.99999 truncated).
		{FColor(0, 0, 0, 255), FColor(255, 255, 255, 128), FColor(128, 128, 128, 255)},
		{FColor(255, 255, 255, 255), FColor(0, 0, 0, 128), FColor(126, 126, 126, 255)},
		{FColor(255, 255, 255, 7), FColor(0, 0, 0, 127), FColor(127, 127, 127, 7)},
	};
	for (const FCase& Case : Cases)
	{
		const FColor Out = AVornicResourcesUtils::BlendPixel(Case.Base, Case.Overlay);
		EXPECT_EQ(Out, Case.Out) << Case.Overlay.A;
	}
}

namespace
{
	class TextureBlendingFiles : public FResourcesTest
	{
	protected:
		// Options end in the output's format prefix ("PNG32:") or a space.
		void Make(const std::string& Name, const std::string& Options)
		{
			ASSERT_TRUE(ReaderTest::Run(ReaderTest::ImageMagick() + " " + Options + "'" + Resource(Name) + "'")) << "ImageMagick is needed";
		}
	};
}

TEST_F(TextureBlendingFiles, AHalfTransparentOverlayIsBlendedIntoANewPng)
{
	Make("base.png", "-size 4x2 xc:'rgba(0,0,255,1)' PNG32:");
	Make("over.png", "-size 4x2 xc:'rgba(255,0,0,0.5)' PNG32:");
	Make("small.png", "-size 2x2 xc:red PNG32:");
	Make("base.jpg", "-size 4x2 xc:blue ");
	Make("base.bmp", "-size 4x2 xc:blue ");

	const FString Name = Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
	ASSERT_TRUE(WaitFor([&] { return Utils->GetBlendsNotDone() == 0; }));
	ASSERT_EQ(Name.Len(), 36);
	EXPECT_TRUE(Name.EndsWith(TEXT(".png")));
	EXPECT_EQ(Name.LeftChop(4), Name.LeftChop(4).ToUpper());
	TArray<FColor> Pixels;
	int32 Width = 0, Height = 0;
	ASSERT_TRUE(AVornicResourcesUtils::LoadImagePixels(ToF(Resource(ToStd(Name))), Pixels, Width, Height));
	EXPECT_EQ(Width, 4);
	EXPECT_EQ(Height, 2);
	EXPECT_NEAR(Pixels[0].R, 128, 1);
	EXPECT_NEAR(Pixels[0].B, 127, 1);
	EXPECT_EQ(Pixels[0].A, 255);
	const std::string Check = "pngcheck -q '" + Resource(ToStd(Name)) + "' >/dev/null 2>&1";
	EXPECT_EQ(std::system(Check.c_str()), 0);

	// A jpeg base blends too; a second call writes under another name.
	const FString FromJpeg = Utils->BlendTwoTextures(TEXT("base.jpg"), TEXT("over.png"));
	EXPECT_FALSE(FromJpeg.IsEmpty());
	EXPECT_NE(FromJpeg, Name);

	ASSERT_TRUE(WaitFor([&] { return Utils->GetBlendsNotDone() == 0; }));

	// No overlay: the base's own name; other formats and missing bases: nothing. Sizes that differ
	// are found by the blend itself, which then writes nothing.
	const size_t Before = std::distance(fs::directory_iterator(Resources()), fs::directory_iterator());
	EXPECT_EQ(Utils->BlendTwoTextures(TEXT("base.png"), TEXT("none.png")), TEXT("base.png"));
	EXPECT_FALSE(Utils->BlendTwoTextures(TEXT("base.png"), TEXT("small.png")).IsEmpty());
	ASSERT_TRUE(WaitFor([&] { return Utils->GetBlendsNotDone() == 0; }));
	EXPECT_EQ(Utils->BlendTwoTextures(TEXT("base.bmp"), TEXT("over.png")), TEXT(""));
	EXPECT_EQ(Utils->BlendTwoTextures(TEXT("none.png"), TEXT("over.png")), TEXT(""));
	EXPECT_EQ(Utils->BlendTwoTextures(TEXT("../base.png"), TEXT("over.png")), TEXT(""));
	EXPECT_EQ(size_t(std::distance(fs::directory_iterator(Resources()), fs::directory_iterator())), Before);
}

TEST_F(TextureBlendingFiles, TheAsynchronousFormAnswersItsContextWithTheFlagBeforeTheName)
{
	Make("base.png", "-size 3x3 xc:white PNG32:");
	Make("over.png", "-size 3x3 xc:'rgba(0,0,0,1)' PNG32:");
	Utils->BlendTwoTexturesAsync(TEXT("base.png"), TEXT("over.png"), 21);
	ASSERT_TRUE(WaitFor([&] { return Finished(21) != nullptr; }));
	const FVornicFinishedExecution& Answer = *Finished(21);
	EXPECT_TRUE(Answer.bSuccess);
	EXPECT_TRUE(Flag(Answer, 1));
	const FString Name = Text(Answer, 2);
	EXPECT_TRUE(fs::exists(Resource(ToStd(Name))));

	Utils->BlendTwoTexturesAsync(TEXT("base.png"), TEXT("missing-base-and.png"), 22);
	ASSERT_TRUE(WaitFor([&] { return Finished(22) != nullptr; }));
	EXPECT_TRUE(Finished(22)->bSuccess);
	EXPECT_EQ(Text(*Finished(22), 2), TEXT("base.png"));

	// A negative context still writes but is never answered.
	const size_t Before = std::distance(fs::directory_iterator(Resources()), fs::directory_iterator());
	Utils->BlendTwoTexturesAsync(TEXT("base.png"), TEXT("over.png"), -1);
	ASSERT_TRUE(WaitFor([&] { return size_t(std::distance(fs::directory_iterator(Resources()), fs::directory_iterator())) == Before + 1; }));
	Frames(5);
	EXPECT_EQ(Finished(-1), nullptr);
}

namespace
{
	// A png file of a header claiming Width x Height pixels and a first data chunk of filler: enough
	// bytes for the codec to take the header, nothing that decodes.
	std::string ClaimedPng(uint32 Width, uint32 Height, size_t FillerBytes)
	{
		const auto Chunk = [](const char* Type, const std::string& Data) {
			std::string Out;
			const uint32 Length = uint32(Data.size());
			for (int Shift = 24; Shift >= 0; Shift -= 8)
			{
				Out += char((Length >> Shift) & 0xff);
			}
			const std::string Body = std::string(Type, 4) + Data;
			const uint32 Crc = FCrc::MemCrc32(Body.data(), uint64(Body.size()), 0);
			Out += Body;
			for (int Shift = 24; Shift >= 0; Shift -= 8)
			{
				Out += char((Crc >> Shift) & 0xff);
			}
			return Out;
		};
		std::string Header;
		for (const uint32 Side : {Width, Height})
		{
			for (int Shift = 24; Shift >= 0; Shift -= 8)
			{
				Header += char((Side >> Shift) & 0xff);
			}
		}
		Header += std::string("\x08\x06\x00\x00\x00", 5);
		return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", Header) + Chunk("IDAT", std::string(FillerBytes, '\0')) + Chunk("IEND", "");
	}
}

// Blends run on a worker, one at a time in the scene: none is done while the call that starts it
// runs, a few may wait for their turn and more are refused, and each picture is held to the cap of
// its pixels, counted from its header before anything is decoded.
TEST_F(TextureBlendingFiles, BlendsRunOffTheGameThreadOneAtATimeWithinTheirCaps)
{
	Make("base.png", "-size 4x2 xc:white PNG32:");
	Make("over.png", "-size 4x2 xc:'rgba(0,0,0,0.5)' PNG32:");
	Make("big.png", "-size 3x3 xc:white PNG32:");
	Make("bigover.png", "-size 3x3 xc:black PNG32:");
	ASSERT_TRUE(Folder.Write("scene/claims.png", ClaimedPng(16384, 16384, 40000)));

	const FString Name = Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
	EXPECT_EQ(Utils->GetBlendsNotDone(), 1) << "the blend is not done on the game thread";
	ASSERT_TRUE(WaitFor([&] { return Utils->GetBlendsNotDone() == 0; }));
	EXPECT_TRUE(fs::exists(Resource(ToStd(Name))));

	// One waits beside the one that runs; the third is refused and answered at once.
	{
		VornicTests::FScopedSetting Waiting(TEXT("VornicScripts"), TEXT("MaxWaitingBlends"), TEXT("1"));
		for (const int64 Context : {31, 32, 33})
		{
			Utils->BlendTwoTexturesAsync(TEXT("base.png"), TEXT("over.png"), Context);
		}
		EXPECT_EQ(Utils->GetBlendsNotDone(), 2);
		ASSERT_TRUE(WaitFor([&] { return Finished(31) && Finished(32) && Finished(33); }));
		EXPECT_TRUE(Finished(31)->bSuccess);
		EXPECT_TRUE(Finished(32)->bSuccess);
		EXPECT_FALSE(Finished(33)->bSuccess);
	}

	// Past the cap of pixels (or claiming far more than it), a picture is not blended.
	VornicTests::FScopedSetting Pixels(TEXT("VornicScripts"), TEXT("MaxBlendPixels"), TEXT("8"));
	EXPECT_EQ(AVornicResourcesUtils::GetMaxBlendPixels(), 8);
	const struct
	{
		const TCHAR* Base;
		const TCHAR* Overlay;
		bool bBlended;
	} Cases[] = {{TEXT("base.png"), TEXT("over.png"), true}, {TEXT("big.png"), TEXT("bigover.png"), false}, {TEXT("claims.png"), TEXT("over.png"), false},
		{TEXT("base.png"), TEXT("claims.png"), false}};
	int64 Context = 40;
	for (const auto& Case : Cases)
	{
		Utils->BlendTwoTexturesAsync(Case.Base, Case.Overlay, ++Context);
		ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; })) << TCHAR_TO_UTF8(Case.Base);
		EXPECT_EQ(Finished(Context)->bSuccess, Case.bBlended) << TCHAR_TO_UTF8(Case.Base);
		const FString Out = Text(*Finished(Context), 2);
		EXPECT_EQ(!Out.IsEmpty() && fs::is_regular_file(Resource(ToStd(Out))), Case.bBlended) << TCHAR_TO_UTF8(Case.Base);
	}
}

namespace
{
	// Blends of pictures large enough (random pixels, 2048 x 2048) that a blend is still running
	// when the test's next step comes.
	class TextureBlendingRuns : public TextureBlendingFiles
	{
	protected:
		void SetUp() override
		{
			TextureBlendingFiles::SetUp();
			Make("base.png", "-size 2048x2048 xc: +noise Random PNG32:");
			Make("over.png", "-size 2048x2048 xc:'rgba(0,0,0,0.5)' +noise Random PNG32:");
		}
		// The names in the resources folder, hidden ones (the files of work under way) too, or not.
		std::set<std::string> Names(bool bHidden) const
		{
			std::set<std::string> Out;
			for (const auto& Entry : fs::directory_iterator(Resources()))
			{
				const std::string Name = Entry.path().filename().string();
				if (bHidden || Name[0] != '.')
				{
					Out.insert(Name);
				}
			}
			return Out;
		}
		// Waits, without a world, until no blend of any scene runs on a worker.
		static bool WaitForBlendWorkers()
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			while (AVornicResourcesUtils::GetBlendWorkersRunning() > 0)
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
			return true;
		}
	};
}

// A blend that runs when its scene ends writes nothing afterwards: the folder a later scene of the
// same document finds is the folder as the scene left it.
TEST_F(TextureBlendingRuns, ABlendRunningWhenItsSceneEndsWritesNoFileAfterwards)
{
	const FString Name = Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
	ASSERT_FALSE(Name.IsEmpty());
	Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
	ASSERT_EQ(Utils->GetBlendsNotDone(), 2);
	World.reset();
	const std::set<std::string> AtTheEnd = Names(false);
	ASSERT_TRUE(WaitForBlendWorkers());
	EXPECT_EQ(Names(true), AtTheEnd);
}

// The name a blend gives is the blend's until its file is written: a download is not stored under
// it, and what is put there meanwhile is not replaced by the blend.
TEST_F(TextureBlendingRuns, ABlendsNameIsNoDownloadsAndItsFileReplacesNothing)
{
	VornicTest::FHttpTestServer Server;
	const FString Name = Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
	ASSERT_EQ(Utils->GetBlendsNotDone(), 1);
	Utils->Clients_DownloadResourceByName_Implementation(ToF(Server.Url("/bytes?n=5")), Name, 51);
	ASSERT_TRUE(WaitFor([&] { return Finished(51) != nullptr; }));
	EXPECT_FALSE(Finished(51)->bSuccess);
	EXPECT_TRUE(Server.Requests().empty());

	ASSERT_TRUE(Folder.Write("scene/" + ToStd(Name), "kept"));
	ASSERT_TRUE(WaitFor([&] { return Utils->GetBlendsNotDone() == 0; }, 60.0));
	EXPECT_TRUE(Folder.Read("scene/" + ToStd(Name)) == "kept") << "the blend replaced what was put at its name";
	EXPECT_EQ(Names(true), (std::set<std::string>{"base.png", "over.png", ToStd(Name)}));

	// Once the blend is done, its name is any file's: a download by it finds the file there.
	Utils->Clients_DownloadResourceByName_Implementation(ToF(Server.Url("/bytes?n=5")), Name, 52);
	ASSERT_TRUE(WaitFor([&] { return Finished(52) != nullptr; }));
	EXPECT_TRUE(Finished(52)->bSuccess);
}
