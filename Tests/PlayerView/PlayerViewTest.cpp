// The sample scene as its user sees it in the player's own view, compared with pictures the build
// makes itself: the director camera's frame of the same place (the scene's start view), the view of a
// place the user was put at, and the view of a mechanical start. Off screen and in a window, on a
// first start (the scene interface open with the tour's first card) and on a later one, after the
// user flew with the keys and after a switch of navigation mode.
#include "ViewPictures.h"
#include "ViewerProcess.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace
{
	using namespace VornicIntegration;

	const fs::path SamplePackage = VORNIC_SAMPLE_PACKAGE;
	constexpr int ViewWidth = 1280;
	constexpr int ViewHeight = 720;
	constexpr int GridColumns = 32;
	constexpr int GridRows = 18;
	// The sample's start view: the eyes of the user who saved it, looking along +X (levelled).
	const char* const StartViewCommand = "vornic.Collab.View -600 0 220 0";

	std::string ReadText(const fs::path& File)
	{
		std::ifstream In(File);
		std::stringstream Text;
		Text << In.rdbuf();
		return Text.str();
	}

	// The place of the first widget of that name in a widget dump that is shown, and whose parents
	// are all shown; none when there is no such widget.
	std::optional<FPictureRect> FindShown(const FJsonObject& Node, const FString& Name)
	{
		const FString Visibility = Node.GetStringField(TEXT("visibility"));
		if (Visibility == TEXT("Collapsed") || Visibility == TEXT("Hidden"))
		{
			return std::nullopt;
		}
		if (Node.GetStringField(TEXT("name")) == Name)
		{
			const TSharedPtr<FJsonObject>* Geometry = nullptr;
			if (Node.TryGetObjectField(TEXT("geometry"), Geometry) && Geometry && Geometry->IsValid())
			{
				const FJsonObject& G = **Geometry;
				return FPictureRect{G.GetNumberField(TEXT("x")), G.GetNumberField(TEXT("y")), G.GetNumberField(TEXT("w")), G.GetNumberField(TEXT("h"))};
			}
		}
		const TArray<TSharedPtr<FJsonValue>>* Children = nullptr;
		if (Node.TryGetArrayField(TEXT("children"), Children) && Children)
		{
			for (const TSharedPtr<FJsonValue>& Child : *Children)
			{
				const TSharedPtr<FJsonObject>* Object = nullptr;
				if (Child.IsValid() && Child->TryGetObject(Object) && Object && Object->IsValid())
				{
					if (std::optional<FPictureRect> Found = FindShown(**Object, Name))
					{
						return Found;
					}
				}
			}
		}
		return std::nullopt;
	}

	std::optional<FPictureRect> WidgetRect(const std::string& Dump, const std::string& Name)
	{
		TSharedPtr<FJsonObject> Root;
		if (Dump.empty() || !FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Dump.c_str())), Root) || !Root.IsValid())
		{
			return std::nullopt;
		}
		const TArray<TSharedPtr<FJsonValue>>* Windows = nullptr;
		if (Root->TryGetArrayField(TEXT("windows"), Windows) && Windows)
		{
			for (const TSharedPtr<FJsonValue>& Window : *Windows)
			{
				const TSharedPtr<FJsonObject>* Object = nullptr;
				if (Window.IsValid() && Window->TryGetObject(Object) && Object && Object->IsValid())
				{
					if (std::optional<FPictureRect> Found = FindShown(**Object, UTF8_TO_TCHAR(Name.c_str())))
					{
						return Found;
					}
				}
			}
		}
		return std::nullopt;
	}

	// The numbers of a view report "View at x,y,z yaw=w": x, y, z and the yaw.
	std::vector<double> ViewNumbers(const std::string& Line)
	{
		std::vector<double> Numbers;
		const size_t At = Line.find("View at ");
		if (At == std::string::npos)
		{
			return Numbers;
		}
		std::string Text = Line.substr(At + 8);
		for (char& C : Text)
		{
			C = (C == ',' || C == '=' ) ? ' ' : C;
		}
		std::istringstream In(Text);
		std::string Word;
		while (In >> Word)
		{
			char* End = nullptr;
			const double Value = std::strtod(Word.c_str(), &End);
			if (End != Word.c_str())
			{
				Numbers.push_back(Value);
			}
		}
		return Numbers;
	}

	// A viewer on the sample scene, off screen or in the window of the process's display.
	class FSampleViewer
	{
	public:
		FSampleViewer(const fs::path& Root, bool bWindow, const std::vector<std::string>& Extra = {}) : Root(Root), bWindow(bWindow)
		{
			std::vector<std::string> Arguments{"-ConsoleStdin", "-scene=" + SamplePackage.string(), "-ResX=" + std::to_string(ViewWidth),
				"-ResY=" + std::to_string(ViewHeight)};
			if (!bWindow)
			{
				Arguments.push_back("-headless");
			}
			Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
			FViewerOptions Options;
			Options.bConsoleInput = true;
			Process = std::make_unique<FViewerProcess>(Root, Arguments, Options);
		}

		FViewerProcess& operator*() { return *Process; }
		FViewerProcess* operator->() { return Process.get(); }

		// Sends the command and waits for the line holding Answer written after it; that line, empty
		// when none came.
		std::string Ask(const std::string& Command, const std::string& Answer, int Seconds = 60)
		{
			const size_t Before = Process->Output().size();
			Process->Send(Command);
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			std::string Line;
			while ((Line = LineWith(Process->OutputSince(Before), Answer)).empty() && Clock::now() < Deadline && Process->Started())
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(50));
			}
			return Line;
		}

		// Ends the first start's tour once its card shows.
		bool SkipTour()
		{
			if (!WidgetRect(Dump("TourCard"), "TourCard") || Ask("UI.Click TourSkip", "UI.Click TourSkip: done", 10).empty())
			{
				return false;
			}
			const auto Deadline = Clock::now() + std::chrono::seconds(30);
			while (WidgetRect(Dump(), "TourCard") && Clock::now() < Deadline)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(200));
			}
			return !WidgetRect(Dump(), "TourCard");
		}

		// The widget tree once the shown places of the named widgets agree in two dumps a moment
		// apart (the interface's slides and fades have ended).
		std::string DumpSettled(const std::vector<std::string>& Names, int Seconds = 60)
		{
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			auto Places = [&Names](const std::string& Tree) {
				std::vector<double> Numbers;
				for (const std::string& Name : Names)
				{
					const std::optional<FPictureRect> Rect = WidgetRect(Tree, Name);
					Numbers.insert(Numbers.end(), {Rect ? Rect->X : -1.0, Rect ? Rect->Y : -1.0, Rect ? Rect->W : -1.0, Rect ? Rect->H : -1.0});
				}
				return Numbers;
			};
			std::string Tree = Dump();
			while (Clock::now() < Deadline)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(400));
				std::string Next = Dump();
				if (Places(Next) == Places(Tree))
				{
					return Next;
				}
				Tree = std::move(Next);
			}
			return Tree;
		}

		// Clicks a button of the scene interface's top bar, opening the interface first when it is
		// closed (a middle click toggles it; a change of navigation closes it again). The click
		// waits until the opening bar has come to rest (it slides in over 0.28 s): on a loaded
		// machine a click made while it slid switched nothing.
		bool ClickInTopBar(const std::string& Name)
		{
			for (int Attempt = 0; Attempt < 5; ++Attempt)
			{
				if (!WidgetRect(Dump(), Name))
				{
					Ask("UI.Click SceneUIRootCanvas middle", "UI.Click SceneUIRootCanvas");
					Dump(Name, 30);
					DumpSettled({Name, "SceneUITopBar"});
				}
				if (!Ask("UI.Click " + Name, "UI.Click " + Name + ": done", 5).empty())
				{
					return true;
				}
			}
			return false;
		}

		// Once the scene has started (its interface is set up), where the user's eyes are when two
		// answers half a second apart agree (a user put in a scene the viewer cannot walk on falls
		// until the viewer catches him and flies him from the start).
		std::string WaitUntilStill(int Seconds = 240)
		{
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			// The desktop shell's canvas, or the touch screen's.
			bool bStarted = false;
			while (!bStarted && Clock::now() < Deadline)
			{
				const std::string Tree = Dump();
				bStarted = WidgetRect(Tree, "SceneUIRootCanvas") || WidgetRect(Tree, "SceneUIMobileCanvas");
				if (!bStarted)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(500));
				}
			}
			if (!bStarted)
			{
				return std::string();
			}
			auto Place = [this]() {
				const std::string Line = Ask("vornic.Collab.View", "View at ", 5);
				return Line.empty() ? Line : Line.substr(Line.find("View at "));
			};
			std::string Last = Place();
			while (Clock::now() < Deadline)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
				const std::string Now = Place();
				if (!Now.empty() && Now == Last)
				{
					return Now;
				}
				Last = Now;
			}
			return std::string();
		}

		// Where the user's eyes are once they have left From and come to rest again (a switch of
		// navigation can take a while to begin moving the view on a slow machine); empty when they
		// never left it in time.
		std::string WaitUntilStillAwayFrom(const std::string& From, int Seconds = 120)
		{
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			while (Clock::now() < Deadline)
			{
				const std::string Now = WaitUntilStill(Seconds);
				if (Now.empty() || Now != From)
				{
					return Now;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			}
			return std::string();
		}

		// The widget tree written to a file, once it holds the shown widget Wanted (empty: at once);
		// the last tree read when the time ran out.
		std::string Dump(const std::string& Wanted = std::string(), int Seconds = 120)
		{
			const fs::path File = Root / "widgets.json";
			const auto Deadline = Clock::now() + std::chrono::seconds(Seconds);
			std::string Tree;
			do
			{
				std::error_code Ignored;
				fs::remove(File, Ignored);
				if (!Ask("UI.DumpWidgets file=" + File.string(), "UI.DumpWidgets: written", 30).empty())
				{
					Tree = ReadText(File);
				}
				if (Wanted.empty() || WidgetRect(Tree, Wanted))
				{
					break;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			} while (Clock::now() < Deadline);
			return Tree;
		}

		// The picture of the view with its interface: off screen a screenshot at the view's size; in a
		// window the frame the window presents, which the X display must show as well.
		// With VORNIC_PICTURES_DIR set, a copy of each picture is left there.
		// A picture once the view has settled: the view can still be changing after it stopped
		// moving (the exposure adapting after a switch of navigation), so pictures are taken until
		// two in a row agree.
		FPicture SettledPicture(const std::string& Name, int Tries = 30)
		{
			FPicture Last = Picture(Name);
			for (int Try = 0; Try < Tries && Last.IsValid(); ++Try)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(300));
				FPicture Next = Picture(Name);
				if (!Next.IsValid())
				{
					return Next;
				}
				const bool bSame = Compare(FBlocks::Of(Next, GridColumns, GridRows), FBlocks::Of(Last, GridColumns, GridRows)).MeanDifference < 0.004;
				Last = std::move(Next);
				if (bSame)
				{
					break;
				}
			}
			return Last;
		}

		FPicture Picture(const std::string& Name)
		{
			const fs::path File = Root / (Name + ".png");
			if (!bWindow)
			{
				const std::string Command = "HighResShot " + std::to_string(ViewWidth) + "x" + std::to_string(ViewHeight) + " filename=" + File.string();
				EXPECT_NE(Ask(Command, "Screenshot written: " + File.string()), "") << Process->Output();
				Keep(File, Name);
				return FPicture::Load(File);
			}
			const std::string Written = Ask("Shot showui", "Screenshot written: ");
			const size_t From = Written.find("Screenshot written: ");
			const std::string Path = From == std::string::npos ? std::string() : Written.substr(From + 20, Written.rfind(" (") - From - 20);
			EXPECT_FALSE(Path.empty()) << Process->Output();
			Keep(Path, Name + "-window");
			FPicture Shown = FPicture::Load(Path);
			// What the display shows of the window: the picture the window presented.
			const fs::path Screen = Root / (Name + "-display.png");
			const std::string Grab = "import -window root -crop " + std::to_string(ViewWidth) + "x" + std::to_string(ViewHeight) + "+0+0 '" +
				Screen.string() + "' 2>/dev/null";
			EXPECT_EQ(std::system(Grab.c_str()), 0) << "the display could not be read";
			const FPictureComparison OnDisplay = Compare(FBlocks::Of(FPicture::Load(Screen), GridColumns, GridRows), FBlocks::Of(Shown, GridColumns, GridRows));
			EXPECT_LT(OnDisplay.MeanDifference, 0.02) << "the display does not show the window's picture: " << Describe(OnDisplay);
			return Shown;
		}

	private:
		static void Keep(const fs::path& File, const std::string& Name)
		{
			if (const char* Folder = std::getenv("VORNIC_PICTURES_DIR"))
			{
				std::error_code Ignored;
				fs::create_directories(Folder, Ignored);
				fs::copy_file(File, fs::path(Folder) / ("player-view-" + Name + ".png"), fs::copy_options::overwrite_existing, Ignored);
			}
		}

		fs::path Root;
		bool bWindow = false;
		std::unique_ptr<FViewerProcess> Process;
	};

	class PlayerView : public testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			if (!fs::exists(SamplePackage))
			{
				return;
			}
			// The director camera's frame from the scene's start view, at the view's size.
			SuiteFolder = std::make_unique<FTestFolder>("vornic-player-view");
			const fs::path Frames = SuiteFolder->Path / "frames";
			FViewerProcess Director(SuiteFolder->Path / "director",
				{"-headless", "-DirectorCamera", "-scene=" + SamplePackage.string(), "-OutputFolder=" + Frames.string(),
					"-RenderWidth=" + std::to_string(ViewWidth), "-RenderHeight=" + std::to_string(ViewHeight), "-endframe=0"});
			DirectorExit = Director.WaitForExit(300);
			DirectorOutput = Director.Output();
			DirectorFrame = FPicture::Load(Frames / "Vornic000000.png");
		}
		static void TearDownTestSuite() { SuiteFolder.reset(); }

		void SetUp() override
		{
			if (!fs::exists(SamplePackage))
			{
				GTEST_SKIP() << "the sample scene was not built (assimp-testmodels missing)";
			}
			ASSERT_EQ(DirectorExit, 0) << DirectorOutput;
			ASSERT_TRUE(DirectorFrame.IsValid()) << DirectorOutput;
			ASSERT_EQ(DirectorFrame.Width, ViewWidth);
		}

		static FBlocks Reference() { return FBlocks::Of(DirectorFrame, GridColumns, GridRows); }

		// The scene with nothing over it: the same objects in the same places as the reference.
		static void ExpectTheScene(const FPicture& Picture, const FBlocks& Reference, const char* What)
		{
			ASSERT_TRUE(Picture.IsValid()) << What;
			const FPictureComparison C = Compare(FBlocks::Of(Picture, GridColumns, GridRows), Reference);
			EXPECT_GT(C.Spread, 0.05) << What << ": a flat picture, " << Describe(C);
			EXPECT_GT(C.Correlation, 0.95) << What << ": " << Describe(C);
			EXPECT_LT(C.MeanDifference, 0.05) << What << ": " << Describe(C);
		}

		// The first start: the scene interface open and the tour's first card over the scene, the
		// scene seen through the tour's dimming around them. Then, on a later start of the same user
		// (the tour seen), the scene alone.
		void ExpectFirstAndLaterStart(bool bWindow)
		{
			{
				FSampleViewer Viewer(Folder.Path / "user", bWindow);
				ASSERT_NE(Viewer.WaitUntilStill(), "") << Viewer->Output();
				ASSERT_TRUE(WidgetRect(Viewer.Dump("TourCard"), "TourCard")) << "no tour on a first start";
				ASSERT_NE(Viewer.Ask(StartViewCommand, "View at "), "") << Viewer->Output();
				const std::string Tree = Viewer.DumpSettled({"SceneUITopBar", "SceneUITopBarLogo", "SceneUIToolRail", "SceneUIActionStack", "SceneUIModeDock", "TourCard"});
				const FPicture First = Viewer.Picture("first-start");
				ASSERT_TRUE(First.IsValid()) << Viewer->Output();
				FBlocks Blocks = FBlocks::Of(First, GridColumns, GridRows);
				for (const char* Part : {"SceneUITopBar", "SceneUIToolRail", "SceneUIActionStack", "SceneUIModeDock", "TourCard"})
				{
					const std::optional<FPictureRect> Rect = WidgetRect(Tree, Part);
					ASSERT_TRUE(Rect) << Part << " is not shown on a first start";
					Blocks.LeaveOut(*Rect, First.Width, First.Height);
				}
				const FPictureComparison Around = Compare(Blocks, Reference());
				EXPECT_GT(Around.Blocks, GridColumns * GridRows / 2u);
				EXPECT_GT(Around.Correlation, 0.9) << "the scene around the interface: " << Describe(Around);
				EXPECT_GT(Around.BrightnessRatio, 0.2) << "the tour dims the scene, it does not hide it: " << Describe(Around);
				EXPECT_LT(Around.BrightnessRatio, 0.9) << "the tour's dimming: " << Describe(Around);
				// The interface is drawn over the scene: the card's accent Next button and the top
				// bar's logo, which the scene does not have.
				auto Accent = [](const std::array<double, 3>& C) { return C[0] > 0.75 && C[1] > 0.55 && C[2] < 0.45; };
				EXPECT_GT(ShareOf(First, *WidgetRect(Tree, "TourNextButton"), Accent), 0.5) << "the tour card's Next button";
				auto Gold = [](const std::array<double, 3>& C) { return C[0] > 0.4 && C[0] - C[2] > 0.2 && C[1] - C[2] > 0.15; };
				EXPECT_GT(ShareOf(First, *WidgetRect(Tree, "SceneUITopBarLogo"), Gold), 0.1) << "the top bar's logo";
				EXPECT_LT(ShareOf(DirectorFrame, *WidgetRect(Tree, "SceneUITopBarLogo"), Gold), 0.02);
				EXPECT_LT(ShareOf(DirectorFrame, *WidgetRect(Tree, "TourNextButton"), Accent), 0.05);
			}
			FSampleViewer Later(Folder.Path / "user", bWindow);
			ASSERT_NE(Later.WaitUntilStill(), "") << Later->Output();
			EXPECT_FALSE(WidgetRect(Later.Dump(), "TourCard")) << "the tour was seen on the first start";
			ASSERT_NE(Later.Ask(StartViewCommand, "View at "), "") << Later->Output();
			ExpectTheScene(Later.Picture("later-start"), Reference(), "a later start");
		}

		FTestFolder Folder{"vornic-player-view"};

		static inline std::unique_ptr<FTestFolder> SuiteFolder;
		static inline FPicture DirectorFrame;
		static inline int DirectorExit = -1;
		static inline std::string DirectorOutput;
	};
}

TEST_F(PlayerView, OffScreenTheSceneShowsUnderTheInterfaceAndTheTourAndAloneOnALaterStart)
{
	ExpectFirstAndLaterStart(false);
}

TEST_F(PlayerView, InAWindowTheDisplayShowsTheSceneUnderTheInterfaceAndTheTourAndAloneOnALaterStart)
{
	VornicTests::FVirtualDisplay Display;
	FString Error;
	ASSERT_TRUE(Display.Start(Error, ViewWidth, ViewHeight)) << TCHAR_TO_UTF8(*Error);
	ExpectFirstAndLaterStart(true);
}

// Flying ahead with W held moves the view: it then shows what a view put at the place it reached
// shows, and holding S as long brings it back to the start view's picture.
TEST_F(PlayerView, KeysHeldMoveTheViewAndItShowsThePlaceItReached)
{
	// Frames of a fixed length: a key held for a number of frames moves the same way every run.
	FSampleViewer Viewer(Folder.Path / "user", false, {"-FixedFPS=30"});
	ASSERT_NE(Viewer.WaitUntilStill(), "") << Viewer->Output();
	ASSERT_TRUE(Viewer.SkipTour()) << Viewer->Output();
	const std::vector<double> Placed = ViewNumbers(Viewer.Ask(StartViewCommand, "View at "));
	ASSERT_EQ(Placed.size(), 4u) << Viewer->Output();
	ExpectTheScene(Viewer.Picture("start"), Reference(), "the start view");

	ASSERT_NE(Viewer.Ask("Input.HoldKey W 30", "Input.HoldKey W: released after 30 frames"), "") << Viewer->Output();
	const std::vector<double> Moved = ViewNumbers(Viewer.WaitUntilStill());
	ASSERT_EQ(Moved.size(), 4u) << Viewer->Output();
	EXPECT_GT(Moved[0], Placed[0] + 50.0) << "W flies ahead, along +X";
	EXPECT_NEAR(Moved[1], Placed[1], 1.0);
	EXPECT_NEAR(Moved[3], Placed[3], 0.5);
	const FPicture Ahead = Viewer.Picture("ahead");
	ASSERT_TRUE(Ahead.IsValid());
	const FBlocks AheadBlocks = FBlocks::Of(Ahead, GridColumns, GridRows);
	EXPECT_GT(Compare(AheadBlocks, Reference()).MeanDifference, 0.02) << "the view did not change with the move";

	// The reference of the place reached: the view put there (the report's height is where the
	// placement left the eyes, so the placement is asked for as high above as it left them below).
	const double Lift = 220.0 - Placed[2];
	char Command[160];
	std::snprintf(Command, sizeof(Command), "vornic.Collab.View %.1f %.1f %.1f %.1f", Moved[0], Moved[1], Moved[2] + Lift, Moved[3]);
	Viewer.Ask(StartViewCommand, "View at ");
	const std::vector<double> Again = ViewNumbers(Viewer.Ask(Command, "View at "));
	ASSERT_EQ(Again.size(), 4u);
	EXPECT_NEAR(Again[2], Moved[2], 1.0);
	ExpectTheScene(Viewer.Picture("put-there"), AheadBlocks, "the view put where the keys took it");

	// Back as far with S.
	ASSERT_NE(Viewer.Ask("Input.HoldKey S 30", "Input.HoldKey S: released after 30 frames"), "") << Viewer->Output();
	const std::vector<double> Back = ViewNumbers(Viewer.WaitUntilStill());
	ASSERT_EQ(Back.size(), 4u);
	EXPECT_NEAR(Back[0], Placed[0], 5.0);
	ExpectTheScene(Viewer.Picture("back"), Reference(), "back at the start view");
}

// The mechanical navigation chosen in the top bar shows the scene as a start in mechanical
// navigation shows it (both frame the whole scene), and walking again shows the start view.
TEST_F(PlayerView, ASwitchToMechanicalNavigationShowsWhatAMechanicalStartShows)
{
	FPicture Switched;
	std::string Tree;
	{
		FSampleViewer Viewer(Folder.Path / "user", false);
		ASSERT_NE(Viewer.WaitUntilStill(), "") << Viewer->Output();
		ASSERT_TRUE(Viewer.SkipTour()) << Viewer->Output();
		const std::string Start = Viewer.WaitUntilStill();
		ASSERT_NE(Start, "") << Viewer->Output();
		ASSERT_TRUE(Viewer.ClickInTopBar("SceneUINavMechanical")) << Viewer->Output();
		const std::string Framed = Viewer.WaitUntilStillAwayFrom(Start);
		const std::vector<double> Framing = ViewNumbers(Framed);
		ASSERT_EQ(Framing.size(), 4u) << Viewer->Output();
		EXPECT_GT(std::abs(Framing[0] + 600.0) + std::abs(Framing[2] - 135.0), 100.0) << "the mechanical view frames the scene from elsewhere";
		Tree = Viewer.DumpSettled({"SceneUITopBar", "SceneUIToolRail", "SceneUIActionStack", "SceneUIModeDock"});
		Switched = Viewer.SettledPicture("switched-to-mechanical");
		ASSERT_TRUE(Switched.IsValid());
		FBlocks SwitchedScene = FBlocks::Of(Switched, GridColumns, GridRows);
		EXPECT_GT(Compare(SwitchedScene, Reference()).MeanDifference, 0.02) << "the mechanical view frames the scene from elsewhere";

		// Flying again puts the eyes back at the start's place: the start view is asked for only
		// once the switch has moved them there, or the switch would move them after it.
		ASSERT_TRUE(Viewer.ClickInTopBar("SceneUINavFlying")) << Viewer->Output();
		ASSERT_NE(Viewer.WaitUntilStillAwayFrom(Framed), "") << Viewer->Output();
		ASSERT_NE(Viewer.Ask(StartViewCommand, "View at "), "") << Viewer->Output();
		FBlocks Flying = FBlocks::Of(Viewer.SettledPicture("flying-again"), GridColumns, GridRows);
		FBlocks Scene = Reference();
		for (const char* Part : {"SceneUITopBar", "SceneUIToolRail", "SceneUIActionStack", "SceneUIModeDock"})
		{
			if (const std::optional<FPictureRect> Rect = WidgetRect(Tree, Part))
			{
				Flying.LeaveOut(*Rect, ViewWidth, ViewHeight);
			}
		}
		const FPictureComparison C = Compare(Flying, Scene);
		EXPECT_GT(C.Correlation, 0.95) << "flying again: " << Describe(C);
		EXPECT_LT(C.MeanDifference, 0.05) << "flying again: " << Describe(C);
	}
	FSampleViewer Mechanical(Folder.Path / "user", false, {"-Mech"});
	ASSERT_NE(Mechanical.WaitUntilStill(), "") << Mechanical->Output();
	FBlocks Started = FBlocks::Of(Mechanical.SettledPicture("mechanical-start"), GridColumns, GridRows);
	FBlocks SwitchedScene = FBlocks::Of(Switched, GridColumns, GridRows);
	for (const char* Part : {"SceneUITopBar", "SceneUIToolRail", "SceneUIActionStack", "SceneUIModeDock"})
	{
		if (const std::optional<FPictureRect> Rect = WidgetRect(Tree, Part))
		{
			SwitchedScene.LeaveOut(*Rect, ViewWidth, ViewHeight);
		}
	}
	const FPictureComparison C = Compare(SwitchedScene, Started);
	EXPECT_GT(C.Spread, 0.05) << "a flat picture: " << Describe(C);
	EXPECT_GT(C.Correlation, 0.95) << Describe(C);
	EXPECT_LT(C.MeanDifference, 0.05) << Describe(C);
}

// On a touch screen the scene shows around the touch controls (the sticks, the touch button, the menu
// card and, while walking, the jump card) as the director camera draws it.
TEST_F(PlayerView, OnATouchScreenTheSceneShowsAroundTheTouchControls)
{
	FSampleViewer Viewer(Folder.Path / "user", false, {"-Mobile", "-Device=TouchScreen"});
	ASSERT_NE(Viewer.WaitUntilStill(), "") << Viewer->Output();
	ASSERT_TRUE(Viewer.SkipTour()) << Viewer->Output();
	ASSERT_NE(Viewer.Ask(StartViewCommand, "View at "), "") << Viewer->Output();
	const std::vector<std::string> Controls{"SceneUITouchControls", "SceneUIJumpCard", "SceneUIMoveStick", "SceneUILookStick", "SceneUIMenuCard"};
	const std::string Tree = Viewer.DumpSettled(Controls);
	FBlocks Blocks = FBlocks::Of(Viewer.Picture("touch-screen"), GridColumns, GridRows);
	for (const std::string& Control : Controls)
	{
		// The sticks always show; the jump card only while walking.
		const std::optional<FPictureRect> Rect = WidgetRect(Tree, Control);
		ASSERT_TRUE(Rect || Control == "SceneUIJumpCard") << Control << " is not shown on a touch screen";
		if (Rect)
		{
			Blocks.LeaveOut(*Rect, ViewWidth, ViewHeight);
		}
	}
	const FPictureComparison C = Compare(Blocks, Reference());
	EXPECT_GT(C.Correlation, 0.95) << Describe(C);
	EXPECT_LT(C.MeanDifference, 0.05) << Describe(C);
}
