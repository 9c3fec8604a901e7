// A viewer signed in at the local services shows the models the web service lists for the user in
// its library, and the inspector shows the one clicked: its name, author line, storage and launch
// buttons. With VORNIC_PICTURES_DIR set, it also leaves pictures of that screen there.
#include "LobbyProcessesFixture.h"

#include <cstdlib>
#include <initializer_list>
#include <fstream>
#include <sstream>

namespace
{
	using namespace VornicIntegration;

	class LibraryViewer : public FLobbyProcessesTest
	{
	protected:
		// The text of the first widget of that name in a widget dump, "<none>" without one.
		static std::string DumpedText(const std::string& Dump, const std::string& Name)
		{
			const size_t At = Dump.find("\"name\": \"" + Name + "\"");
			if (At == std::string::npos)
			{
				return "<none>";
			}
			// Its fields run up to the next widget's name.
			const size_t End = Dump.find("\"name\": ", At + 1);
			const size_t Text = Dump.find("\"text\": \"", At);
			if (Text == std::string::npos || Text > End)
			{
				return "<no text>";
			}
			const size_t Start = Text + 9;
			return Dump.substr(Start, Dump.find('"', Start) - Start);
		}

		// The viewer's widget tree written to a file and read back; empty when it did not come.
		static std::string Dump(FViewerProcess& Viewer, const fs::path& File)
		{
			std::error_code Ignored;
			fs::remove(File, Ignored);
			const size_t Before = Viewer.Output().size();
			Viewer.Send("UI.DumpWidgets file=" + File.string());
			for (int Wait = 0; Wait < 60 && Viewer.OutputSince(Before).find("UI.DumpWidgets: written") == std::string::npos; ++Wait)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			}
			if (Viewer.OutputSince(Before).find("UI.DumpWidgets: written") == std::string::npos)
			{
				return std::string();
			}
			std::ifstream In(File);
			std::stringstream Text;
			Text << In.rdbuf();
			return Text.str();
		}
		// A viewer signed in as Ann whose library lists the service's two models (Turbine Assembly
		// second, by title), on the compact shell when asked. The portal's tours, which dim the
		// window and take every click while they run, are marked seen as after a user's first runs.
		std::unique_ptr<FViewerProcess> StartWithLibrary(bool bCompact, const fs::path& File, std::string& OutTree)
		{
			Web.SetAnswer("GET", "/catalog/item/display/v1", 200,
				R"({"status":true,"data":[{"guid":"m-turbine","title":"Turbine Assembly","content_type":"item","description":"A gas turbine with its housing."},)"
				R"({"guid":"m-pump","title":"Pump House","content_type":"item"}]})");
			std::vector<std::string> Arguments{"-ConsoleStdin", "-Unattended", "-headless"};
			if (bCompact)
			{
				// A window this small gets the landscape shell.
				Arguments.push_back("-ResX=1000");
				Arguments.push_back("-ResY=510");
			}
			FViewerOptions ViewerOptions = Options();
			ViewerOptions.SeenTours = {"Portal", "Portal.Item"};
			auto Viewer = std::make_unique<FViewerProcess>(Folder.Path / (bCompact ? "AnnCompact" : "Ann"), Arguments, ViewerOptions);
			EXPECT_TRUE(Viewer->WaitFor("Engine is initialized.", 60)) << Viewer->Output();
			Viewer->Send("vornic.Collab.SignIn ann@example.com secret-Ann");
			EXPECT_NE(Viewer->PollFor("vornic.Collab.Members", "signed-in=1", 60), "") << Viewer->Output();
			for (int Attempt = 0; Attempt < 60; ++Attempt)
			{
				OutTree = Dump(*Viewer, File);
				if (OutTree.find("Turbine Assembly") != std::string::npos)
				{
					break;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			}
			return Viewer;
		}

		// Clicks a widget by name; false when the viewer did not report it done within Seconds.
		// The widget tree once the named widget shows the text (a click's answer comes before the
		// screen it opens has been laid out); the last tree read after 30 seconds otherwise.
		static std::string DumpShowing(FViewerProcess& Viewer, const fs::path& File, const std::string& Name, const std::string& Text)
		{
			std::string Tree;
			for (int Attempt = 0; Attempt < 60; ++Attempt)
			{
				Tree = Dump(Viewer, File);
				if (DumpedText(Tree, Name) == Text)
				{
					break;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			}
			return Tree;
		}

		static bool Click(FViewerProcess& Viewer, const std::string& Name, int Seconds = 20)
		{
			return Viewer.PollFor("UI.Click " + Name, "UI.Click " + Name + ": done", Seconds) != "";
		}

		// Pictures of the screen at these sizes into VORNIC_PICTURES_DIR, when it is set.
		static void Pictures(FViewerProcess& Viewer, const std::string& Prefix, std::initializer_list<const char*> Sizes)
		{
			const char* Folder = std::getenv("VORNIC_PICTURES_DIR");
			if (!Folder)
			{
				return;
			}
			for (const char* Size : Sizes)
			{
				const fs::path Picture = fs::path(Folder) / (Prefix + "-" + Size + ".png");
				Viewer.Send("HighResShot " + std::string(Size) + " filename=" + Picture.string());
				for (int Wait = 0; Wait < 60 && !fs::exists(Picture); ++Wait)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(500));
				}
				EXPECT_TRUE(fs::exists(Picture)) << Picture;
			}
		}
	};
}

TEST_F(LibraryViewer, ASignedInViewerListsTheServicesModelsAndTheInspectorShowsTheOneClicked)
{
	const fs::path File = Folder.Path / "widgets.json";
	std::string Tree;
	std::unique_ptr<FViewerProcess> Viewer = StartWithLibrary(false, File, Tree);
	ASSERT_NE(Tree.find("Turbine Assembly"), std::string::npos) << Viewer->Output();
	// The inspector opens from its rail when it starts collapsed.
	if (Tree.find("\"name\": \"InspectorRailExpand\"") != std::string::npos && Tree.find("\"name\": \"InspectorName\"") == std::string::npos)
	{
		Click(*Viewer, "InspectorRailExpand");
	}
	ASSERT_TRUE(Click(*Viewer, "GridCard1")) << Viewer->Output();
	Tree = DumpShowing(*Viewer, File, "InspectorName", "Turbine Assembly");
	EXPECT_EQ(DumpedText(Tree, "InspectorName"), "Turbine Assembly");
	EXPECT_EQ(DumpedText(Tree, "InspectorDescription"), "A gas turbine with its housing.");
	// Listed by the service and not downloaded: on the cloud only; the offline card is the compact shell's.
	EXPECT_EQ(DumpedText(Tree, "InspectorStorageText"), "Cloud");
	EXPECT_EQ(Tree.find("\"name\": \"InspectorOffline\""), std::string::npos);
	EXPECT_NE(Tree.find("\"name\": \"InspectorDesktop\""), std::string::npos);
	Pictures(*Viewer, "library-signed-in", {"1920x1080", "1280x720"});
	ExpectNoPasswords({Viewer.get()});
}

TEST_F(LibraryViewer, OnTheCompactShellTheSignedInUsersModelOffersOfflineUseAndItsDetailOpensFromTheRail)
{
	const fs::path File = Folder.Path / "widgets.json";
	std::string Tree;
	std::unique_ptr<FViewerProcess> Viewer = StartWithLibrary(true, File, Tree);
	ASSERT_NE(Tree.find("Turbine Assembly"), std::string::npos) << Viewer->Output();
	ASSERT_TRUE(Click(*Viewer, "GridCard1")) << Viewer->Output();
	// The inspector opens beside the grid once the selection is laid out (a click's answer comes first).
	Tree = DumpShowing(*Viewer, File, "InspectorName", "Turbine Assembly");
	if (DumpedText(Tree, "InspectorName") == "Turbine Assembly")
	{
		EXPECT_EQ(DumpedText(Tree, "InspectorOfflineState"), "Cloud Only");
		Pictures(*Viewer, "library-signed-in-compact", {"1000x510"});
		ASSERT_TRUE(Click(*Viewer, "InspectorCollapse"));
	}
	ASSERT_TRUE(Click(*Viewer, "InspectorRailInfo")) << Viewer->Output();
	Tree = DumpShowing(*Viewer, File, "DetailTitle", "Turbine Assembly");
	EXPECT_EQ(DumpedText(Tree, "DetailTitle"), "Turbine Assembly");
	EXPECT_EQ(DumpedText(Tree, "DetailOfflineState"), "Cloud Only");
	Pictures(*Viewer, "library-signed-in-compact-detail", {"1000x510"});
	ExpectNoPasswords({Viewer.get()});
}
