// Two viewer processes in the room of one lobby's session: the host starts the session with a
// package that the web service's stand-in serves, both download it and open its scene, and changes
// made to the scene on one machine reach the other through the room's relay.
#include "LobbyProcessesFixture.h"
#include "ViewPictures.h"
#include "Tests/WebBrowserTestSupport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

using VornicIntegration::FViewerProcess;
using VornicIntegration::LobbyId;
using VornicIntegration::LobbyUsers;

namespace
{
	namespace fs = VornicIntegration::fs;

	const std::string RoomPackageGuid = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

	// A group away from the origin holding a box and a lamp, and a lid under the box. Tapping the box
	// hides the lamp, counts the taps in Taps and makes the lid glow.
	const char* const RoomDocument = R"(Version: 160005
DocumentName: "Room"
Sections {
  name: "graph"
  Scenegraph {
    vertices { GUID: "10000000-0000-0000-0000-000000000001" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0] }
    normals { GUID: "20000000-0000-0000-0000-000000000001" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1] }
    polygons { GUID: "40000000-0000-0000-0000-000000000001" Polys: [0, 1, 2] }
    transforms { GUID: "50000000-0000-0000-0000-000000000001" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 2 m13: 3 m23: 1 } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000001" Name: "Group" TransformGUID: "50000000-0000-0000-0000-000000000001" Visibile: true }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000002" Name: "Box" ParentGUID: "c0000000-0000-0000-0000-000000000001" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000003" Name: "Lid" ParentGUID: "c0000000-0000-0000-0000-000000000002" Visibile: true }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000004" Name: "Lamp" ParentGUID: "c0000000-0000-0000-0000-000000000001" Visibile: true }
  }
}
Sections {
  VRData {
    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000003" Name: "Taps" InitialValue: "0" type: INTEGER }
    eventresponsesystems {
      name: "TapBox" SystemID: "e1000000-0000-0000-0000-000000000001" enabledState: true
      eventData { nodeTriggered { objectID: "c0000000-0000-0000-0000-000000000002" } }
      responsesData { guid: "e2000000-0000-0000-0000-000000000001" ShowHide { nodeID: "c0000000-0000-0000-0000-000000000004" isShow: false } }
      responsesData { guid: "e2000000-0000-0000-0000-000000000003" changeVariable { variableUUID: "d0000000-0000-0000-0000-000000000003" value: "Taps + 1" } }
      responsesData { guid: "e2000000-0000-0000-0000-000000000004" glowObject { nodeID: "c0000000-0000-0000-0000-000000000003" duration: 0 } }
    }
  }
}
)";

	// The room's document with a web panel node whose page has two buttons: a click on the first sets
	// the variable Clicks to the page's own count of clicks (Seen counts up when Clicks turns
	// positive), one on the second sets Note to a text with a quote mark, a backslash, a newline, a
	// line separator and double quotes, and Dash to "-".
	std::string PanelRoomDocument()
	{
		std::string Document = RoomDocument;
		const std::string LampLine = "Name: \"Lamp\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" Visibile: true }\n";
		const std::string Panel = R"(    scenenodes { GUID: "c0000000-0000-0000-0000-000000000005" Name: "Panel" ParentGUID: "c0000000-0000-0000-0000-000000000001" Visibile: true
      nodeWebBrowser { width: 1 height: 0.75 html: "<html><head></head><body style='margin:0'><button style='position:absolute;left:0;top:0;width:40px;height:40px' onclick='window.n=(window.n||0)+1;setVariableValueByName(\"Clicks\",String(window.n))'>go</button><button style='position:absolute;left:0;top:50px;width:40px;height:40px' onclick='setVariableValueByName(\"Note\",\"it\\x27s \\\\ two\\nlines\\u2028 \\x22q\\x22\");setVariableValueByName(\"Dash\",\"-\")'>set</button></body></html>" } }
)";
		Document.insert(Document.find(LampLine) + LampLine.size(), Panel);
		const std::string Logic = "  VRData {\n";
		Document.insert(Document.find(Logic) + Logic.size(), R"(    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000001" Name: "Clicks" InitialValue: "0" type: INTEGER }
    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000002" Name: "Seen" InitialValue: "0" type: INTEGER }
    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000004" Name: "Note" InitialValue: "" }
    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000005" Name: "Dash" InitialValue: "" }
    eventresponsesystems {
      name: "CountClicks" SystemID: "e1000000-0000-0000-0000-000000000002" enabledState: true
      eventData { variableChangedEvent { condition: "Clicks > 0" } }
      responsesData { guid: "e2000000-0000-0000-0000-000000000002" changeVariable { variableUUID: "d0000000-0000-0000-0000-000000000002" value: "Seen + 1" } }
    }
)");
		return Document;
	}

	// The room's document with a floor slab of 20 m whose top is the ground, and on it, 2.5 m ahead of
	// the origin, a button of 20 cm that counts its presses and, a metre to its left, a grabbable
	// crate of 20 cm that simulates physics.
	std::string PhysicsRoomDocument()
	{
		std::string Document = RoomDocument;
		const std::string Tables = "    polygons { GUID: \"40000000-0000-0000-0000-000000000001\" Polys: [0, 1, 2] }\n";
		Document.insert(Document.find(Tables) + Tables.size(), R"(    vertices { GUID: "10000000-0000-0000-0000-000000000002" Vectors: [-0.1, -0.1, -0.1, 0.1, -0.1, -0.1, 0.1, 0.1, -0.1, -0.1, 0.1, -0.1, -0.1, -0.1, 0.1, 0.1, -0.1, 0.1, 0.1, 0.1, 0.1, -0.1, 0.1, 0.1] }
    normals { GUID: "20000000-0000-0000-0000-000000000002" Vectors: [-0.58, -0.58, -0.58, 0.58, -0.58, -0.58, 0.58, 0.58, -0.58, -0.58, 0.58, -0.58, -0.58, -0.58, 0.58, 0.58, -0.58, 0.58, 0.58, 0.58, 0.58, -0.58, 0.58, 0.58] }
    polygons { GUID: "40000000-0000-0000-0000-000000000002" Polys: [0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7] }
    transforms { GUID: "50000000-0000-0000-0000-000000000002" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: -2.5 m13: -1 m23: 0.14 } }
    transforms { GUID: "50000000-0000-0000-0000-000000000004" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: -2.5 m13: 0.25 m23: 0.1 } }
    transforms { GUID: "50000000-0000-0000-0000-000000000003" TransformMatrix { m00: 100 m11: 100 m22: 0.5 m33: 1 m03: -2.5 m13: 0.25 m23: -0.05 } }
)");
		const std::string LampLine = "Name: \"Lamp\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" Visibile: true }\n";
		Document.insert(Document.find(LampLine) + LampLine.size(), R"(    scenenodes { GUID: "c0000000-0000-0000-0000-000000000006" Name: "Crate" TransformGUID: "50000000-0000-0000-0000-000000000002" Visibile: true
      Attributes { first: "" second: "SimulatePhysics" third: "TRUE" }
      Attributes { first: "" second: "Grabable" third: "TRUE" }
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000002" NormalsTable: "20000000-0000-0000-0000-000000000002" PolygonsTable: "40000000-0000-0000-0000-000000000002" } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000008" Name: "Button" TransformGUID: "50000000-0000-0000-0000-000000000004" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000002" NormalsTable: "20000000-0000-0000-0000-000000000002" PolygonsTable: "40000000-0000-0000-0000-000000000002" } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000007" Name: "Floor" TransformGUID: "50000000-0000-0000-0000-000000000003" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000002" NormalsTable: "20000000-0000-0000-0000-000000000002" PolygonsTable: "40000000-0000-0000-0000-000000000002" } }
)");
		const std::string Logic = "  VRData {\n";
		Document.insert(Document.find(Logic) + Logic.size(), R"(    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000006" Name: "Presses" InitialValue: "0" type: INTEGER }
    eventresponsesystems {
      name: "PressButton" SystemID: "e1000000-0000-0000-0000-000000000003" enabledState: true
      eventData { nodeTriggered { objectID: "c0000000-0000-0000-0000-000000000008" } }
      responsesData { guid: "e2000000-0000-0000-0000-000000000005" changeVariable { variableUUID: "d0000000-0000-0000-0000-000000000006" value: "Presses + 1" } }
    }
)");
		return Document;
	}

	// The room's document with a counter of joins: whenever a user joins the room's scene, its
	// user-joined logic (a scene diagram) adds one to Joins on the machine that runs it, and runs the
	// further Lua statements of AlsoOnJoin there.
	std::string JoinsRoomDocument(const std::string& AlsoOnJoin = std::string())
	{
		std::string Document = RoomDocument;
		const std::string Logic = "  VRData {\n";
		const std::string Diagram = R"({"nodes": [)"
			R"({"id": "f0000000-0000-0000-0000-000000000001", "internal-data": {"model-name": "Dynamic Node", "type": "event", "node_name": "User Joined", "input_ports": [{"data_type": {"type_id": "Boolean"}, "data": true}],)"
			R"( "output_ports": [{"data_type": {"type_id": "Execution"}}, {"data_type": {"type_id": "User"}}]}},)"
			R"({"id": "f0000000-0000-0000-0000-000000000002", "internal-data": {"model-name": "Dynamic Node", "type": "response", "node_name": "Count Join",)"
			R"( "script": "function CountJoin() local J = VornicUtils:GetVariableByName('Joins') J:ChangeVariableValue('Joins + 1') )" + AlsoOnJoin + R"( end",)"
			R"( "script_function_name": "CountJoin", "input_ports": [{"data_type": {"type_id": "Execution"}}], "output_ports": [{"data_type": {"type_id": "Execution"}}]}}],)"
			R"( "connections": [{"outNodeId": "f0000000-0000-0000-0000-000000000001", "outPortIndex": 0, "inNodeId": "f0000000-0000-0000-0000-000000000002", "inPortIndex": 0}]})";
		std::string Quoted = "\"";
		for (const char Char : Diagram)
		{
			Quoted += (Char == '"' || Char == '\\') ? std::string("\\") + Char : std::string(1, Char);
		}
		Quoted += "\"";
		Document.insert(Document.find(Logic) + Logic.size(), R"(    eventsvariables { UUID: "d0000000-0000-0000-0000-000000000007" Name: "Joins" InitialValue: "0" type: INTEGER }
    eventdiagrams { guid: "e0000000-0000-0000-0000-00000000000a" name: "Joining" type: Dynamic jsonContent: )" + Quoted + " }\n");
		return Document;
	}

	// The room's document with two sequences of a hundred frames: Slide, a rail the box can ride when
	// carried, and Wave, a sequence a hand can drive.
	std::string SequencesRoomDocument()
	{
		return std::string(RoomDocument) + R"(Sections {
  Animation {
    sequencecontainer {
      sequences { name: "Slide" SequenceGuid: "f0000000-0000-0000-0000-000000000001" FirstFrameNumber: 0 LastFrameNumber: 100 }
      sequences { name: "Wave" SequenceGuid: "f0000000-0000-0000-0000-000000000002" FirstFrameNumber: 0 LastFrameNumber: 100 }
    }
  }
}
)";
	}

	std::string RoomFileBytes(const fs::path& File)
	{
		std::ifstream In(File, std::ios::binary);
		std::ostringstream Bytes;
		Bytes << In.rdbuf();
		return Bytes.str();
	}

	// The package archive: its metadata first, then the scene document encoded by protoc. Empty when
	// a step failed.
	std::string MakeRoomPackage(const fs::path& Work, const std::string& Document)
	{
		fs::create_directories(Work);
		std::ofstream(Work / "room.txtpb") << Document;
		std::ofstream(Work / (RoomPackageGuid + ".json")) << R"({"Package":{"GUID":")" << RoomPackageGuid
														  << R"(","Title":"Room"},"Resources":[{"GUID":"room","Link":"room.vrsim","Version":"1","Type":"vrsim"}]})";
		const std::string Encode = std::string("'") + VORNIC_PROTOC + "' --encode=VornicProtoBuf.Document -I '" + VORNIC_PROTO_DIR + "' Document.proto < '" +
			(Work / "room.txtpb").string() + "' > '" + (Work / "room.vrsim").string() + "'";
		const std::string Zip = "cd '" + Work.string() + "' && python3 -c 'import sys, zipfile\nwith zipfile.ZipFile(\"room.vrpackage\", \"w\") as z:\n"
															 "    [z.write(n) for n in sys.argv[1:]]' '" + RoomPackageGuid + ".json' room.vrsim";
		if (std::system(Encode.c_str()) != 0 || std::system(Zip.c_str()) != 0)
		{
			return std::string();
		}
		return RoomFileBytes(Work / "room.vrpackage");
	}

	class RoomProcessesBase : public VornicIntegration::FLobbyProcessesTest
	{
	protected:
		using FLobbyProcessesTest::FLobbyProcessesTest;

		// Asks the host's viewer to start the session until it takes the request (the package's
		// languages may still be loading).
		bool StartSession(FViewerProcess& Host)
		{
			for (int Attempt = 0; Attempt < 60; ++Attempt)
			{
				const size_t Before = Host.Output().size();
				Host.Send("vornic.Collab.StartSession");
				for (int Wait = 0; Wait < 20; ++Wait)
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(100));
					const std::string Since = Host.OutputSince(Before);
					if (Since.find("Starting the session with package") != std::string::npos)
					{
						return true;
					}
					if (Since.find("try again") != std::string::npos)
					{
						break;
					}
				}
			}
			return false;
		}

		// Sends the command every half second until one answer holds every part; that answer, empty
		// when the time ran out.
		static std::string PollForAll(FViewerProcess& Viewer, const std::string& Command, const std::vector<std::string>& Parts, int Seconds)
		{
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			while (VornicIntegration::Clock::now() < Deadline)
			{
				const std::string Line = Viewer.PollFor(Command, Parts.front(), 1);
				bool bAll = !Line.empty();
				for (const std::string& Part : Parts)
				{
					bAll = bAll && Line.find(Part) != std::string::npos;
				}
				if (bAll)
				{
					return Line;
				}
			}
			return std::string();
		}

		// Ann opens a lobby with the package, Bob joins it and Ann starts the session: both viewers
		// are in the room of the package's scene, Bob caught up from Ann.
		void OpenRoom(const std::string& Document = RoomDocument, const fs::path& BobHeadset = fs::path())
		{
			const std::string Package = MakeRoomPackage(Folder.Path / "package", Document);
			ASSERT_FALSE(Package.empty()) << "the package could not be made";
			Web.ServePackage(RoomPackageGuid, "Room", Package);

			Ann = SignedIn(LobbyUsers[0]);
			Ann->Send("vornic.Collab.CreateLobby " + RoomPackageGuid);
			ASSERT_NE(Ann->PollFor("vornic.Collab.Members", "Lobby " + LobbyId + " host=1", 60), "") << Ann->Output();
			// With a headset script Bob wears that headset and enters the session in VR.
			Bob = SignedIn(LobbyUsers[1], BobHeadset.empty() ? std::vector<std::string>() : std::vector<std::string>{"-XRScript=" + BobHeadset.string()});
			if (!BobHeadset.empty())
			{
				ASSERT_EQ(Ask(*Bob, "vornic.Collab.Mode vr", "Session mode "), "Session mode vr");
			}
			Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
			ASSERT_NE(Bob->PollFor("vornic.Collab.Members", "Lobby " + LobbyId + " host=0", 60), "") << Bob->Output();
			ASSERT_NE(Ann->PollFor("vornic.Collab.Members", ", Bob#", 60), "") << Ann->Output();

			ASSERT_TRUE(StartSession(*Ann)) << Ann->Output();
			ASSERT_NE(PollForAll(*Ann, "vornic.Collab.Room", {"Room active=1 host=1 ", "caught-up=1: Bob#"}, 180), "") << Ann->Output() << "\n" << Bob->Output();
			ASSERT_NE(PollForAll(*Bob, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: Ann#"}, 180), "") << Bob->Output();
		}

		// Sends the command and waits for its answer, the line holding Answer written after it; that
		// line from Answer on, empty when none came.
		static std::string Ask(FViewerProcess& Viewer, const std::string& Command, const std::string& Answer)
		{
			const size_t Before = Viewer.Output().size();
			Viewer.Send(Command);
			for (int Wait = 0; Wait < 300; ++Wait)
			{
				const std::string Line = VornicIntegration::LineWith(Viewer.OutputSince(Before), Answer);
				if (!Line.empty())
				{
					return Line.substr(Line.find(Answer));
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
			}
			ADD_FAILURE() << Command << " had no answer: " << Viewer.Output();
			return std::string();
		}

		// Asks the viewer for its room (or with Command and Answer, for another report) until the
		// answer no longer holds Gone (a peer that left): that answer, or the last one when the time
		// ran out.
		static std::string RoomWithout(FViewerProcess& Viewer, const std::string& Gone, int Seconds, const std::string& Command = "vornic.Collab.Room",
			const std::string& Answer = "Room ")
		{
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			std::string Line = Ask(Viewer, Command, Answer);
			while (Line.find(Gone) != std::string::npos && VornicIntegration::Clock::now() < Deadline)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
				Line = Ask(Viewer, Command, Answer);
			}
			return Line;
		}

		// The id of the room's relay room, as the hellos name it (the lobby's is LobbyId).
		std::string RoomIdOf() const
		{
			std::string RoomId;
			for (const std::string& Hello : Relay.Hellos())
			{
				const size_t At = Hello.find("\"room\":\"");
				const std::string Room = At == std::string::npos ? std::string() : Hello.substr(At + 8, Hello.find('"', At + 8) - At - 8);
				if (!Room.empty() && Room != LobbyId)
				{
					RoomId = Room;
				}
			}
			return RoomId;
		}

		// Whether the viewer's screen shows the text (in its widget tree) within Seconds; with
		// bShown false, whether it no longer does.
		bool Shows(FViewerProcess& Viewer, const std::string& Text, int Seconds, bool bShown = true)
		{
			const fs::path File = Folder.Path / ("widgets-" + std::to_string(++NumDumps) + ".json");
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			do
			{
				if (!Ask(Viewer, "UI.DumpWidgets file=" + File.string(), "UI.DumpWidgets: written").empty()
					&& (RoomFileBytes(File).find(Text) != std::string::npos) == bShown)
				{
					return true;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
			} while (VornicIntegration::Clock::now() < Deadline);
			return false;
		}

		// The numbers of a comma-separated list ("12,-3,40").
		static std::vector<double> RoomNumbers(const std::string& Text)
		{
			std::vector<double> Numbers;
			std::istringstream In(Text);
			std::string Part;
			while (std::getline(In, Part, ','))
			{
				Numbers.push_back(std::strtod(Part.c_str(), nullptr));
			}
			return Numbers;
		}

		// Whether two reports of hands (a View line with a headset, an Avatar line: " left=... right=
		// ...") show the same hands: the same words in the same order, places and lengths within
		// Tolerance centimetres of each other.
		static bool HandsAlike(const std::string& A, const std::string& B, double Tolerance)
		{
			const size_t FromA = A.find(" left=");
			const size_t FromB = B.find(" left=");
			if (FromA == std::string::npos || FromB == std::string::npos)
			{
				return false;
			}
			std::istringstream InA(A.substr(FromA));
			std::istringstream InB(B.substr(FromB));
			std::string WordA;
			std::string WordB;
			while (InA >> WordA)
			{
				if (!(InB >> WordB))
				{
					return false;
				}
				const size_t EqualsA = WordA.find('=');
				const std::string KeyA = WordA.substr(0, EqualsA);
				const std::string ValueA = EqualsA == std::string::npos ? std::string() : WordA.substr(EqualsA + 1);
				const size_t EqualsB = WordB.find('=');
				const std::string ValueB = EqualsB == std::string::npos ? std::string() : WordB.substr(EqualsB + 1);
				if (KeyA != WordB.substr(0, EqualsB) || ValueA.empty() != ValueB.empty())
				{
					return false;
				}
				const bool bNumbers = !ValueA.empty() && (std::isdigit(static_cast<unsigned char>(ValueA[0])) || ValueA[0] == '-');
				if (!bNumbers)
				{
					if (ValueA != ValueB)
					{
						return false;
					}
					continue;
				}
				const std::vector<double> NumbersA = RoomNumbers(ValueA);
				const std::vector<double> NumbersB = RoomNumbers(ValueB);
				if (NumbersA.size() != NumbersB.size())
				{
					return false;
				}
				for (size_t I = 0; I < NumbersA.size(); ++I)
				{
					if (std::abs(NumbersA[I] - NumbersB[I]) > Tolerance)
					{
						return false;
					}
				}
			}
			return !(InB >> WordB);
		}

		// Asks the viewer for the avatar of the user until its hands are those of Reference (within
		// 2 cm: the avatar glides to each pose); that Avatar line, or the last one seen on failure.
		static std::string PollForHands(FViewerProcess& Viewer, const std::string& Name, const std::string& Reference, int Seconds)
		{
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			std::string Line;
			while (VornicIntegration::Clock::now() < Deadline)
			{
				Line = Viewer.PollFor("vornic.Collab.Avatar " + Name, "Avatar " + Name + " posed=1 ", 1);
				if (HandsAlike(Reference, Line, 2.0))
				{
					return Line;
				}
			}
			ADD_FAILURE() << "the avatar's hands are not those of " << Reference << ": " << Line;
			return Line;
		}

		// Asks the viewer for the node until it lies within Tolerance (in the report's units) of the
		// place "x,y,z" and its other words are those of Reference ("Node <name> shown=... at x,y,z
		// held=... glow=..."): the line, or the last one seen on failure. A body put at a peer's rest
		// pose may settle by a fraction of a millimetre, which can round the last digit either way.
		static std::string PollForNodeNear(FViewerProcess& Viewer, const std::string& Name, const std::string& Reference, double Tolerance, int Seconds)
		{
			auto PlaceIn = [](const std::string& Text) {
				const size_t At = Text.find(" at ");
				return At == std::string::npos ? std::vector<double>() : RoomNumbers(Text.substr(At + 4, Text.find(' ', At + 4) - At - 4));
			};
			auto WordsAfter = [](const std::string& Text) {
				const size_t Held = Text.find(" held=");
				return Held == std::string::npos ? std::string() : Text.substr(Held);
			};
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			const std::vector<double> Want = PlaceIn(Reference);
			std::string Line;
			while (Want.size() == 3 && VornicIntegration::Clock::now() < Deadline)
			{
				Line = Viewer.PollFor("vornic.Collab.Node " + Name, "Node " + Name + " ", 1);
				const std::vector<double> Have = PlaceIn(Line);
				if (Have.size() == 3 && WordsAfter(Line).rfind(WordsAfter(Reference), 0) == 0 && std::abs(Have[0] - Want[0]) <= Tolerance
					&& std::abs(Have[1] - Want[1]) <= Tolerance && std::abs(Have[2] - Want[2]) <= Tolerance)
				{
					return Line;
				}
			}
			ADD_FAILURE() << "Node " << Name << " does not lie where " << Reference << " does: " << Line;
			return std::string();
		}

		// Asks the viewer where its user is until two answers half a second apart agree: a user put in
		// a scene without a floor falls until the viewer catches him and flies him from the start.
		static std::string WaitUntilStill(FViewerProcess& Viewer, int Seconds)
		{
			const auto Deadline = VornicIntegration::Clock::now() + std::chrono::seconds(Seconds);
			std::string Last = Ask(Viewer, "vornic.Collab.View", "View at ");
			while (VornicIntegration::Clock::now() < Deadline)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(500));
				const std::string Now = Ask(Viewer, "vornic.Collab.View", "View at ");
				if (!Now.empty() && Now == Last)
				{
					return Now;
				}
				Last = Now;
			}
			ADD_FAILURE() << "the user never stood still: " << Last;
			return Last;
		}

		// The value of "key=" in a report line: the text up to the next space.
		static std::string ValueIn(const std::string& Line, const std::string& Key)
		{
			const size_t At = Line.find(" " + Key + "=");
			if (At == std::string::npos)
			{
				return std::string();
			}
			const size_t From = At + Key.size() + 2;
			return Line.substr(From, Line.find(' ', From) - From);
		}

		// Moves the node on the viewer; the node's state after the move ("Node <name> shown=...").
		static std::string Move(FViewerProcess& Viewer, const std::string& Name, const std::string& By)
		{
			const std::string Moved = Ask(Viewer, "vornic.Collab.MoveNode " + Name + " " + By, "Moved: Node " + Name);
			return Moved.empty() ? Moved : Moved.substr(Moved.find("Node " + Name));
		}

		// The key Ann's viewer announces as the host's in the lobby, as every member hears it.
		std::string AnnsHostKey() const
		{
			for (const std::string& Frame : Relay.FrameLog())
			{
				if (Frame.rfind("from " + LobbyId + "#1 ", 0) == 0 && Frame.find("\"isHost\":true") != std::string::npos)
				{
					const size_t At = Frame.find("\"hostKey\":\"");
					return At == std::string::npos ? std::string() : Frame.substr(At + 11, Frame.find('"', At + 11) - At - 11);
				}
			}
			return std::string();
		}

		// With Ann and Bob in the room (Ann's peer id 1 in the lobby's relay room and in the room's),
		// the relay restarts as one of that kind that gives these ids by name and holds Ann's hellos
		// back; Eve's two sockets say hello in both relay rooms, with these fields, before Bob is back,
		// and Bob is back in both, listing Eve under EveId.
		void RestartWithEve(VornicIntegration::ERelayKind Kind, const std::map<std::string, int>& Ids, const std::string& EveFields, int EveId)
		{
			RoomId = RoomIdOf();
			HostKey = AnnsHostKey();
			ASSERT_FALSE(RoomId.empty());
			ASSERT_FALSE(HostKey.empty());
			VornicTest::FWebSocketRelayServer::FOptions Restarted = RelayOptions(Kind);
			Restarted.IdsByName = Ids;
			Restarted.HeldNames = {"Ann"};
			Relay.Restart(Restarted);
			EveLobby = SayHello(LobbyId, R"("name":"Eve","lobby":")" + LobbyId + R"(",)" + EveFields);
			EveRoom = SayHello(RoomId, R"("name":"Eve","voice":"",)" + EveFields);
			// In the lobby a peer shows under the name of the member whose account it names.
			EveMark = "#" + std::to_string(EveId);
			ASSERT_NE(PollForAll(*Bob, "vornic.Collab.Members", {"Lobby " + LobbyId + " host=0 peer=" + std::to_string(Ids.at("Bob")), EveMark}, 60), "")
				<< Bob->Output();
			ASSERT_NE(Bob->PollFor("vornic.Collab.Room", "Eve" + EveMark, 60), "") << Bob->Output();
		}

		// Eve claims to host in the lobby (with the host's key) and in the room, kicks Bob (lobby peer
		// BobId) out of the lobby, closes it, takes interaction away and ends the room; then she goes.
		// Bob has read all of it once he lists her in neither: he is still in the lobby and in the room.
		void EveClaimsToHostAndGoes(int BobId)
		{
			EveLobby->Send(R"({"t":"ev","kind":"collab:who","clientKey":")" + HostKey + R"(","isHost":true,"hostKey":")" + HostKey + R"(","versionOk":true,"reply":true})");
			EveLobby->Send(R"({"t":"ev","kind":"collab:kick","target":)" + std::to_string(BobId) + "}");
			EveLobby->Send(R"({"t":"ev","kind":"collab:closed"})");
			EveRoom->Send(R"({"t":"ev","k":"host","on":1,"pin":1})");
			EveRoom->Send(R"({"t":"ev","k":"perm","interact":0,"mic":0})");
			EveRoom->Send(R"({"t":"ev","k":"end","why":"ended"})");
			EveLobby.reset();
			EveRoom.reset();
			const std::string Room = RoomWithout(*Bob, "Eve" + EveMark, 60);
			EXPECT_NE(Room.find("Room active=1 host=0 "), std::string::npos) << Room;
			const std::string Lobby = RoomWithout(*Bob, EveMark, 60, "vornic.Collab.Members", "Lobby ");
			EXPECT_NE(Lobby.find("Lobby " + LobbyId + " host=0 "), std::string::npos) << Lobby;
		}

		// Ann is back: Bob lists her as the lobby's host under her new id, is caught up in the room
		// with her there, and his tap runs the room's logic on both.
		void AnnComesBack(int AnnId)
		{
			Relay.ReleaseHeld();
			const std::string Ann3 = "Ann#" + std::to_string(AnnId);
			EXPECT_NE(Bob->PollFor("vornic.Collab.Members", Ann3 + "[host]", 60), "") << Bob->Output();
			EXPECT_NE(PollForAll(*Bob, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", Ann3}, 90), "") << Bob->Output();
			EXPECT_EQ(Ask(*Bob, "vornic.Collab.Tap Box", "Tapped: Box"), "Tapped: Box answered=1");
			for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
			{
				EXPECT_NE(Viewer->PollFor("vornic.Collab.Node Lamp", "Node Lamp shown=0", 60), "") << Viewer->Output();
			}
		}

		std::unique_ptr<FViewerProcess> Ann;
		std::unique_ptr<FViewerProcess> Bob;
		int NumDumps = 0;
		// The room's relay room, the key Ann announces as the host's, and Eve's sockets.
		std::string RoomId;
		std::string HostKey;
		// Eve's peer id as Bob's reports write it ("#4").
		std::string EveMark;
		std::unique_ptr<VornicTest::FWebSocketTestClient> EveLobby;
		std::unique_ptr<VornicTest::FWebSocketTestClient> EveRoom;
	};

	// The room on either kind of relay.
	class RoomProcesses : public RoomProcessesBase, public ::testing::WithParamInterface<VornicIntegration::ERelayKind>
	{
	protected:
		RoomProcesses() : RoomProcessesBase(GetParam()) {}
	};

	// The room on a relay that checks tokens, where a hello's account proves nothing by itself.
	class RoomOnACheckingRelay : public RoomProcessesBase
	{
	};

	// The room on a relay that lists peers as they say, where the account a hello names is the
	// relay's word.
	class RoomOnAListingRelay : public RoomProcessesBase
	{
	protected:
		RoomOnAListingRelay() : RoomProcessesBase(VornicIntegration::ERelayKind::Listing) {}
	};
}

INSTANTIATE_TEST_SUITE_P(Both, RoomProcesses, ::testing::Values(VornicIntegration::ERelayKind::Vouching, VornicIntegration::ERelayKind::Listing),
	VornicIntegration::RelayKindName);

// Both viewers fetch the package once from the stand-in and open its scene. A box Ann moves lands at
// the same place on Bob's viewer, a box Bob hides is hidden on Ann's (its lid with it), and when Bob's
// viewer stops, Ann's room lists nobody. No password reaches a log.
TEST_P(RoomProcesses, GuestLoadsTheHostsSceneAndChangesTravelBothWays)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	EXPECT_EQ(Web.PackageFetches(RoomPackageGuid), 2) << "each viewer downloads the package once";

	// The same scene on both: the box where the document puts it.
	const std::string AnnBox = Ann->PollFor("vornic.Collab.Node Box", "Node Box shown=1 at ", 30);
	ASSERT_NE(AnnBox, "") << Ann->Output();
	const std::string Placed = AnnBox.substr(AnnBox.find("Node Box"));
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", Placed, 30), "") << Bob->Output();

	const std::string Moved = Move(*Ann, "Box", "0 75 20");
	ASSERT_FALSE(Moved.empty());
	EXPECT_NE(Moved, Placed);
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", Moved, 60), "") << Bob->Output();

	Bob->Send("vornic.Collab.ShowNode Box 0");
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Box", "Node Box shown=0", 60), "") << Ann->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Lid", "Node Lid shown=0", 30), "") << Ann->Output();

	Bob->Terminate();
	EXPECT_EQ(Bob->WaitForExit(60), 0) << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Room", "caught-up=1:\n", 60), "") << Ann->Output();

	ExpectNoPasswords({Ann.get(), Bob.get()});
}

// With the room running, Ann moves the box and hides the lid; then Cyd joins the lobby: his viewer
// opens the running session's scene, meets both others in the room and catches up with both
// changes. When Ann's viewer stops, the room ends for Bob and Cyd.
TEST_P(RoomProcesses, LateJoinerCatchesUpAndTheHostLeavingEndsTheRoom)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	const std::string Moved = Move(*Ann, "Box", "40 -30 0");
	ASSERT_FALSE(Moved.empty());
	Ann->Send("vornic.Collab.ShowNode Lid 0");
	ASSERT_NE(Bob->PollFor("vornic.Collab.Node Lid", "Node Lid shown=0", 60), "") << Bob->Output();

	// The lobby service tells a joiner that the session runs, with which package.
	SetJoinAnswer(RoomPackageGuid);
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Box", Moved, 60), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Lid", "Node Lid shown=0", 60), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Box", "Node Box shown=1", 30), "") << Cyd->Output();

	Ann->Terminate();
	EXPECT_EQ(Ann->WaitForExit(60), 0) << Ann->Output();
	EXPECT_NE(Bob->PollFor("vornic.Collab.Room", "Room none", 60), "") << Bob->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Room", "Room none", 60), "") << Cyd->Output();

	ExpectNoPasswords({Ann.get(), Bob.get(), Cyd.get()});
}

// With Ann and Bob in the room: Bob's pose moves his avatar on Ann's viewer; Bob's tap on the box
// runs its logic on the host and the lamp goes out on both; Ann's grab holds the box for Bob (his
// grab is refused), her carrying moves it on his viewer and her release frees it where she let go;
// a stroke Bob draws shows on Ann's viewer and on Cyd's, who joins later (and finds the box where
// Ann let it go, the lamp out, the lid glowing and the tap counted) and whose own tap then counts
// once on every viewer.
TEST_P(RoomProcesses, PosesTapsGrabsAndStrokesReachTheOthers)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());

	// The room has no floor: Bob is put once the viewer has caught his first fall.
	ASSERT_FALSE(WaitUntilStill(*Bob, 60).empty());
	const std::string Viewed = Ask(*Bob, "vornic.Collab.View 300 -200 170 90", "View at ");
	ASSERT_FALSE(Viewed.empty());
	const std::string Place = Viewed.substr(std::string("View ").size());
	EXPECT_NE(Ann->PollFor("vornic.Collab.Avatar Bob", "Avatar Bob posed=1 " + Place, 60), "") << Viewed << "\n" << Ann->Output();
	EXPECT_EQ(Ask(*Bob, "vornic.Collab.View", "View at "), Viewed) << "Bob stays where he was put\n" << Bob->Output();

	EXPECT_EQ(Ask(*Bob, "vornic.Collab.Tap Box", "Tapped: Box"), "Tapped: Box answered=1");
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Node Lamp", "Node Lamp shown=0", 60), "") << Viewer->Output();
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Taps", "Variable Taps = \"1\"", 30), "") << Viewer->Output();
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Node Lid", " glow=1", 30), "") << Viewer->Output();
	}

	ASSERT_NE(Ask(*Ann, "vornic.Collab.Grab Box 1", "Grabbed: Node Box"), "");
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", " held=1", 60), "") << Bob->Output();
	EXPECT_EQ(Ask(*Bob, "vornic.Collab.Grab Box 1", "Box is "), "Box is held by another user") << "a held node is refused to others";
	const std::string Carried = Ask(*Ann, "vornic.Collab.Carry Box 0 120 0", "Carried: Node Box");
	ASSERT_FALSE(Carried.empty());
	const std::string CarriedAt = Carried.substr(Carried.find(" at "), Carried.find(" held=") - Carried.find(" at "));
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", CarriedAt + " held=1", 60), "") << Carried << "\n" << Bob->Output();
	const std::string Released = Ask(*Ann, "vornic.Collab.Grab Box 0", "Released: Node Box");
	ASSERT_FALSE(Released.empty());
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", Released.substr(Released.find("Node Box")), 60), "") << Released << "\n" << Bob->Output();

	const std::string Drawn = Ask(*Bob, "vornic.Collab.Draw 0 0 100 50 0 100 50 40 120", "Drew: ");
	EXPECT_EQ(Drawn, "Drew: 0,0,100>50,0,100>50,40,120");
	const std::string Strokes = "Strokes 1: 0,0,100>50,0,100>50,40,120";
	EXPECT_NE(Ann->PollFor("vornic.Collab.Strokes", Strokes, 60), "") << Ann->Output();

	SetJoinAnswer(RoomPackageGuid);
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Strokes", Strokes, 60), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Lamp", "Node Lamp shown=0", 60), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Variable Taps", "Variable Taps = \"1\"", 30), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Lid", " glow=1", 30), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Box", Released.substr(Released.find("Node Box")), 30), "") << Released << "\n" << Cyd->Output();

	// The third's tap runs once on each of the others.
	EXPECT_EQ(Ask(*Cyd, "vornic.Collab.Tap Box", "Tapped: Box"), "Tapped: Box answered=1");
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get(), Cyd.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Taps", "Variable Taps = \"2\"", 60), "") << Viewer->Output();
	}
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get(), Cyd.get()})
	{
		EXPECT_EQ(Ask(*Viewer, "vornic.Collab.Variable Taps", "Variable Taps"), "Variable Taps = \"2\"") << "no viewer counts a tap twice";
	}
}

// Bob carries the box along its rail, the slide, and at frame 40 scene logic takes the box off it:
// the slide stays at 40 on Ann's viewer too. Bob's hand drives the wave and lets it go at frame 60:
// Ann's wave stays at 60.
TEST_P(RoomProcesses, ARailACarriedNodeLeavesAndASequenceAHandLetsGoOfKeepTheirLastFramesEverywhere)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom(SequencesRoomDocument()));
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		ASSERT_NE(Viewer->PollFor("vornic.Collab.Sequence Slide", "Sequence Slide frame=0.00", 60), "") << Viewer->Output();
	}
	ASSERT_EQ(Ask(*Bob, "vornic.Collab.Rail Box Slide", "Rail of "), "Rail of Box: Slide");
	ASSERT_NE(Ask(*Bob, "vornic.Collab.Grab Box 1", "Grabbed: Node Box"), "");
	ASSERT_NE(Ann->PollFor("vornic.Collab.Node Box", " held=1", 60), "") << Ann->Output();
	ASSERT_EQ(Ask(*Bob, "vornic.Collab.Rail Box none 40", "Rail of "), "Rail of Box: none");
	EXPECT_NE(Ann->PollFor("vornic.Collab.Sequence Slide", "Sequence Slide frame=40.00 playing=0", 60), "") << Ann->Output();

	ASSERT_EQ(Ask(*Bob, "vornic.Collab.HandSequence Wave 1", "Hand "), "Hand drives: Sequence Wave frame=0.00 playing=0");
	ASSERT_EQ(Ask(*Bob, "vornic.Collab.HandSequence Wave 0 60", "Hand "), "Hand lets go of: Sequence Wave frame=60.00 playing=0");
	EXPECT_NE(Ann->PollFor("vornic.Collab.Sequence Wave", "Sequence Wave frame=60.00 playing=0", 60), "") << Ann->Output();
}

// Bob copies the box with the scene-building tool: the copy is one node of the room, known on every
// viewer by Bob's GUID for it, whatever identity each viewer gave its own copy. Bob's hover of it
// fires on Ann's copy for Bob, beginning and ending; the grab flags that Ann's scene logic gives her
// copy reach the copy of Cyd, who joins later.
TEST_P(RoomProcesses, AGuestsCopyIsOneNodeOfTheRoomForHoversAndForTheHostsLogicFlags)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	const std::string Copied = Ask(*Bob, "vornic.Collab.Copy Box", "Copied: ");
	ASSERT_EQ(Copied.rfind("Copied: Box as ", 0), 0u) << Copied;
	const std::string Copy = Copied.substr(std::string("Copied: Box as ").size());
	ASSERT_EQ(Copy.size(), 36u) << Copied;
	ASSERT_NE(Ann->PollFor("vornic.Collab.Node " + Copy, "Node Box_Instance shown=1", 60), "") << Ann->Output();

	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		ASSERT_EQ(Ask(*Viewer, "vornic.Collab.WatchHovers " + Copy, "Watching hovers"), "Watching hovers of " + Copy);
	}
	for (const char* On : {"1", "0"})
	{
		const std::string Seen = std::string("Hover ") + (On[0] == '1' ? "began" : "ended") + " on " + Copy + " by Bob";
		ASSERT_EQ(Ask(*Bob, "vornic.Collab.Hover " + Copy + " " + On, "Hovered: "), "Hovered: " + Copy + " " + On);
		EXPECT_TRUE(Ann->WaitFor(Seen, 60)) << Ann->Output();
	}

	ASSERT_EQ(Ask(*Ann, "vornic.Collab.LogicGrab " + Copy + " 0 1", "Logic grab of "), "Logic grab of Box_Instance: grabbable=0 ignored=1");
	SetJoinAnswer(RoomPackageGuid);
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Grabbing " + Copy, "Grabbing " + Copy + " grabbable=0 ignored=1", 60), "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Grabbing Box", "Grabbing Box grabbable=", 30).find("ignored=0"), std::string::npos)
		<< "the copy's source keeps its own";
}

// Three viewers with a web panel in the room: two clicks on Bob's page set its variable on every
// viewer, the host's and the late joiner's too, and the logic watching it runs once on each; texts
// with quote marks, backslashes and line breaks arrive intact.
TEST_P(RoomProcesses, APageClickOnOneViewerSetsItsVariableOnEveryViewer)
{
	if (!VornicTests::IsChromiumInstalled())
	{
		GTEST_SKIP() << "chromium is not installed";
	}
	ASSERT_NO_FATAL_FAILURE(OpenRoom(PanelRoomDocument()));
	SetJoinAnswer(RoomPackageGuid);
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180), "") << Cyd->Output();
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get(), Cyd.get()})
	{
		ASSERT_NE(Viewer->PollFor("vornic.Collab.Page Panel", "Page Panel loaded=1", 90), "") << Viewer->Output();
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Clicks", "Variable Clicks = \"0\"", 30), "") << Viewer->Output();
	}

	for (const char* Count : {"1", "2"})
	{
		ASSERT_EQ(Ask(*Bob, "vornic.Collab.ClickPage Panel 20 20", "Clicked page"), "Clicked page Panel at 20,20");
		for (FViewerProcess* Viewer : {Bob.get(), Ann.get(), Cyd.get()})
		{
			EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Clicks", std::string("Variable Clicks = \"") + Count + "\"", 60), "") << Viewer->Output();
		}
		if (std::string(Count) == "1")
		{
			// The change ran the scene logic that watches the variable on every viewer, once.
			for (FViewerProcess* Viewer : {Bob.get(), Ann.get(), Cyd.get()})
			{
				EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Seen", "Variable Seen = \"1\"", 30), "") << Viewer->Output();
			}
		}
	}

	// Texts arrive as they were written, "-" stays text.
	ASSERT_EQ(Ask(*Bob, "vornic.Collab.ClickPage Panel 20 70", "Clicked page"), "Clicked page Panel at 20,70");
	for (FViewerProcess* Viewer : {Bob.get(), Ann.get(), Cyd.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Note", R"(Variable Note = "it's \\ two\nlines\u2028 \"q\"")", 60), "") << Viewer->Output();
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Dash", R"(Variable Dash = "-")", 30), "") << Viewer->Output();
	}
}

// Bob wears a scripted headset. Ann's avatar of him holds his two controllers where his headset
// tracks them, shows the beam his trigger puts on the button he aims at (its length and where it
// ends), and then his bare hands, open and pointing. Bob takes the crate (held for Ann), lifts it and
// throws it up with a spin: on Ann's viewer it flies with Bob's velocities, and where it comes to
// rest on Bob's viewer it rests on Ann's.
TEST_P(RoomProcesses, AHeadsetUsersHandsAndThrowReachTheOtherViewer)
{
	const fs::path Headset = Folder.Path / "headset.json";
	std::ofstream(Headset) << R"({"profiles": {"left": "/interaction_profiles/oculus/touch_controller", "right": "/interaction_profiles/oculus/touch_controller"},
		"timeline": [
			{"time": 0, "hmd": {"location": [0, 0, 170], "rotation": [0, 0, 0]}},
			{"time": 0, "controller": {"hand": "right", "status": "Tracked", "location": [40, 25, 120], "rotation": [-22, 0, 0]}},
			{"time": 0, "controller": {"hand": "left", "status": "Tracked", "location": [35, -25, 110], "rotation": [0, 30, 0]}}]})";
	ASSERT_NO_FATAL_FAILURE(OpenRoom(PhysicsRoomDocument(), Headset));

	// Two controllers, no beam.
	const std::string Held = Ask(*Bob, "vornic.Collab.View", "View at ");
	ASSERT_NE(ValueIn(Held, "left"), "none") << Held;
	ASSERT_NE(ValueIn(Held, "right"), "none") << Held;
	EXPECT_EQ(ValueIn(Held, "beam"), "0") << Held;
	PollForHands(*Ann, "Bob", Held, 60);

	// The trigger shows the beam on what the right hand points at: the button 2.5 m ahead.
	ASSERT_EQ(Ask(*Bob, "vornic.Collab.Beam 1", "Beam "), "Beam shown");
	Bob->Send("xr.Input right trigger 1");
	const std::string Beaming = Bob->PollFor("vornic.Collab.View", " end=", 30);
	ASSERT_NE(Beaming, "") << Bob->Output();
	const std::vector<double> End = RoomNumbers(ValueIn(Beaming, "end"));
	ASSERT_EQ(End.size(), 3u) << Beaming;
	EXPECT_NEAR(End[0], 240.0, 3.0) << "the beam ends on the button's near face: " << Beaming;
	PollForHands(*Ann, "Bob", Beaming.substr(Beaming.find("View at ")), 60);
	Bob->Send("xr.Input right trigger 0");

	// Bare hands: the controllers are put down, the hands tracked, the left open, the right pointing.
	Bob->Send("xr.Hand left open 30 -20 120");
	Bob->Send("xr.Hand right point 35 20 125");
	const std::string Bare = Bob->PollFor("vornic.Collab.View", " right=hand ", 30);
	ASSERT_NE(Bare, "") << Bob->Output();
	ASSERT_NE(Bare.find(" left=hand "), std::string::npos) << Bare;
	PollForHands(*Ann, "Bob", Bare.substr(Bare.find("View at ")), 60);

	// The throw: held for Ann while Bob lifts it, then up at 15 m/s (three seconds in the air), 0.8 m/s
	// sideways, spinning.
	const std::string Resting = Ask(*Bob, "vornic.Collab.Node Crate", "Node Crate");
	ASSERT_NE(Ann->PollFor("vornic.Collab.Node Crate", Resting, 30), "") << Resting << "\n" << Ann->Output();
	ASSERT_NE(Ask(*Bob, "vornic.Collab.Grab Crate 1", "Grabbed: Node Crate"), "");
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Crate", " held=1", 60), "") << Ann->Output();
	const std::string Lifted = Ask(*Bob, "vornic.Collab.Carry Crate 0 0 50", "Carried: Node Crate");
	ASSERT_FALSE(Lifted.empty());
	const std::string LiftedAt = Lifted.substr(Lifted.find(" at "), Lifted.find(" held=") - Lifted.find(" at "));
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Crate", LiftedAt + " held=1", 60), "") << Lifted << "\n" << Ann->Output();
	const std::string Thrown = Ask(*Bob, "vornic.Collab.Throw Crate 0 80 1500 0 0 120", "Thrown: Node Crate");
	EXPECT_EQ(ValueIn(Thrown, "v"), "0,80,1500") << Thrown;
	EXPECT_EQ(ValueIn(Thrown, "w"), "0,0,120") << Thrown;

	// In the air on Ann's viewer: the sideways speed and the spin are Bob's (gravity takes only the
	// upward speed; the air slows the body by about 1% a second).
	const std::string Flying = Ann->PollFor("vornic.Collab.Body Crate", " held=0 glow=0 moving=1 ", 30);
	ASSERT_NE(Flying, "") << Ann->Output();
	const std::vector<double> V = RoomNumbers(ValueIn(Flying, "v"));
	const std::vector<double> W = RoomNumbers(ValueIn(Flying, "w"));
	ASSERT_EQ(V.size(), 3u) << Flying;
	ASSERT_EQ(W.size(), 3u) << Flying;
	EXPECT_NEAR(V[0], 0.0, 2.0) << Flying;
	EXPECT_NEAR(V[1], 80.0, 4.0) << Flying;
	EXPECT_NEAR(W[0], 0.0, 2.0) << Flying;
	EXPECT_NEAR(W[1], 0.0, 2.0) << Flying;
	EXPECT_NEAR(W[2], 120.0, 3.0) << Flying;

	// At rest: where Bob's body stopped, Ann's lies too.
	const std::string Stopped = Bob->PollFor("vornic.Collab.Body Crate", " moving=0", 90);
	ASSERT_NE(Stopped, "") << Bob->Output();
	const std::string StoppedAt = Stopped.substr(Stopped.find("Node Crate"), Stopped.find(" moving=") - Stopped.find("Node Crate"));
	EXPECT_NE(StoppedAt, Resting) << "the crate came down elsewhere";
	EXPECT_NE(PollForNodeNear(*Ann, "Crate", StoppedAt, 0.011, 90), "") << Stopped << "\n" << Ann->Output();
}

// Three viewers. Each join runs the scene's user-joined logic on the machines already there, once:
// Bob's on Ann's, Cyd's on Ann's and Bob's. Cyd, joining while Bob holds the box, sees it held. When
// Bob leaves, the waits of the others for his next transcript end, the host's answer reaching Cyd.
TEST_P(RoomProcesses, JoinsRunTheUserJoinedLogicOnTheOthersALateJoinerSeesHoldsAndALeaversTranscriptWaitsEnd)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom(JoinsRoomDocument()));
	EXPECT_NE(Ann->PollFor("vornic.Collab.Variable Joins", "Variable Joins = \"1\"", 60), "") << Ann->Output();
	EXPECT_NE(Bob->PollFor("vornic.Collab.Variable Joins", "Variable Joins = \"1\"", 60), "") << Bob->Output();

	ASSERT_NE(Ask(*Bob, "vornic.Collab.Grab Box 1", "Grabbed: Node Box"), "");
	ASSERT_NE(Ann->PollFor("vornic.Collab.Node Box", " held=1", 60), "") << Ann->Output();

	SetJoinAnswer(RoomPackageGuid);
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	const std::string CydRoom = PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180);
	ASSERT_NE(CydRoom, "") << Cyd->Output();
	EXPECT_NE(Cyd->PollFor("vornic.Collab.Node Box", " held=1", 60), "") << "a late joiner sees what Bob holds\n" << Cyd->Output();
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Variable Joins", "Variable Joins = \"2\"", 60), "") << Viewer->Output();
	}
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		EXPECT_EQ(Ask(*Viewer, "vornic.Collab.Variable Joins", "Variable Joins"), "Variable Joins = \"2\"") << "the logic ran once for each join";
	}

	// Bob's peer id, as the others list him.
	const size_t BobAt = CydRoom.find("Bob#");
	ASSERT_NE(BobAt, std::string::npos);
	const std::string BobId = std::to_string(std::atoi(CydRoom.c_str() + BobAt + 4));
	Bob->Terminate();
	EXPECT_EQ(Bob->WaitForExit(60), 0) << Bob->Output();
	for (FViewerProcess* Viewer : {Ann.get(), Cyd.get()})
	{
		const std::string Line = RoomWithout(*Viewer, "Bob#", 60);
		ASSERT_EQ(Line.find("Bob#"), std::string::npos) << Line;
	}
	// Cyd waits first; the host's own wait is answered at once, and so is Cyd's by the host's answer.
	const std::string Key = "aistt|" + BobId + "#1";
	EXPECT_EQ(Ask(*Cyd, "vornic.Collab.AwaitTranscript " + BobId, "Awaiting transcript"), "Awaiting transcript " + Key);
	EXPECT_EQ(Ask(*Ann, "vornic.Collab.AwaitTranscript " + BobId, "Transcript aistt"), "Transcript " + Key + " = \"\"");
	EXPECT_TRUE(Cyd->WaitFor("Transcript " + Key + " = \"\"", 60, "Awaiting transcript " + Key)) << Cyd->Output();
}

// Two viewers in one room, face to face three metres apart: each sees the other's avatar ahead in
// its own view, where the same view without the other (moved far to the side) shows the empty room.
TEST_P(RoomProcesses, EachViewerSeesTheOthersAvatarAheadInItsView)
{
	bDrawViews = true;
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		ASSERT_FALSE(WaitUntilStill(*Viewer, 60).empty());
		// The first start's tour over the middle of the view ends.
		EXPECT_NE(Viewer->PollFor("UI.Click TourSkip", "UI.Click TourSkip: done", 60), "") << Viewer->Output();
	}
	// With VORNIC_PICTURES_DIR set, the pictures are left there.
	const fs::path Pictures = std::getenv("VORNIC_PICTURES_DIR") ? fs::path(std::getenv("VORNIC_PICTURES_DIR")) : Folder.Path / "pictures";
	auto Place = [this](FViewerProcess& Viewer, FViewerProcess& Other, const std::string& Name, const std::string& Where) {
		const std::string Viewed = Ask(Viewer, "vornic.Collab.View " + Where, "View at ");
		ASSERT_FALSE(Viewed.empty());
		// The other machine shows the avatar there once the pose has travelled and the avatar glided.
		const std::string At = Viewed.substr(5, Viewed.find(" yaw=") - 5);
		EXPECT_NE(Other.PollFor("vornic.Collab.Avatar " + Name, "Avatar " + Name + " posed=1 " + At + " ", 60), "") << Viewed << "\n" << Other.Output();
	};
	auto Picture = [&](FViewerProcess& Viewer, const std::string& Name) {
		const fs::path File = Pictures / (Name + ".png");
		EXPECT_NE(Ask(Viewer, "HighResShot 640x360 filename=" + File.string(), "Screenshot written: " + File.string()), "") << Viewer.Output();
		return VornicIntegration::FPicture::Load(File);
	};
	Place(*Ann, *Bob, "Ann", "0 0 170 0");
	Place(*Bob, *Ann, "Bob", "0 6000 170 180");
	const VornicIntegration::FPicture AnnAlone = Picture(*Ann, "ann-alone");
	Place(*Bob, *Ann, "Bob", "300 0 170 180");
	const VornicIntegration::FPicture AnnWithBob = Picture(*Ann, "ann-with-bob");
	const VornicIntegration::FPicture BobWithAnn = Picture(*Bob, "bob-with-ann");
	Place(*Ann, *Bob, "Ann", "0 6000 170 0");
	const VornicIntegration::FPicture BobAlone = Picture(*Bob, "bob-alone");

	// The middle of the view, where a user standing ahead at eye height shows (a fifth of its width
	// and a quarter of its height around its centre), and the rest.
	const VornicIntegration::FPictureRect Middle{256.0, 135.0, 128.0, 90.0};
	for (const auto& [With, Alone, Who] : {std::tuple(AnnWithBob, AnnAlone, "Ann"), std::tuple(BobWithAnn, BobAlone, "Bob")})
	{
		ASSERT_TRUE(With.IsValid() && Alone.IsValid()) << Who;
		EXPECT_GT(VornicIntegration::ChangedShare(With, Alone, Middle, 0.05), 0.01) << Who << " sees no one ahead";
		EXPECT_LT(VornicIntegration::ChangedShare(With, Alone, Middle, 0.05, true), 0.002) << Who << "'s view changed away from the other";
	}
}

// Eve's own socket says hello to the room's relay room with Ann's account id, an avatar and hands on
// this machine, and then claims to host, takes away interaction and ends the session. Nothing of it
// counts anywhere: no viewer fetches her models, Bob stays in the room with Ann as his host and his
// tap still runs the scene's logic everywhere.
TEST_F(RoomOnACheckingRelay, AGuestSayingHelloWithTheHostsAccountChangesNothingAndItsModelsAreFetchedByNoOne)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	const std::string RoomId = RoomIdOf();
	ASSERT_FALSE(RoomId.empty());
	VornicTest::FHttpTestServer Models;
	const std::string Model = Models.Url("/bytes?n=1000000");
	{
		VornicTest::FWebSocketTestClient Eve(Relay.Url());
		ASSERT_TRUE(Eve.Connected());
		Eve.Send(R"({"t":"hello","room":")" + RoomId + R"(","name":"Eve","avatar":")" + Model + R"(","lhand":")" + Model + R"(","rhand":")" + Model +
			R"(","voice":"","uid":7})");
		ASSERT_NE(Eve.WaitFor("\"welcome\"", 30), "");
		ASSERT_NE(Bob->PollFor("vornic.Collab.Room", "Eve#", 60), "") << Bob->Output();
		Eve.Send(R"({"t":"ev","k":"host","on":1,"pin":1})");
		Eve.Send(R"({"t":"ev","k":"perm","interact":0})");
		Eve.Send(R"({"t":"ev","k":"end","why":"ended"})");
	}
	// Eve has gone: her leave comes after her frames, so once the others no longer list her they
	// have read them all.
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		const std::string Line = RoomWithout(*Viewer, "Eve#", 60);
		EXPECT_EQ(Line.find("Eve#"), std::string::npos) << Line;
		EXPECT_NE(Line.find("Room active=1 "), std::string::npos) << Line;
	}
	EXPECT_EQ(Ask(*Bob, "vornic.Collab.Tap Box", "Tapped: Box"), "Tapped: Box answered=1");
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Node Lamp", "Node Lamp shown=0", 60), "") << Viewer->Output();
	}
	EXPECT_TRUE(Models.Requests().empty()) << "a model on this machine was fetched";
}

// The relay restarts and gives Ann's old peer id to Eve, who says hello before anyone else is back,
// in the lobby's relay room and in the room's: Bob takes her for host in neither, so her kick, her
// close of the lobby and her end of the room change nothing. Ann, back under another id, is the host
// again in both, and the room goes on.
TEST_P(RoomProcesses, ARelayRestartThatGivesTheHostsOldIdToAGuestMakesNoHostOfIt)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	ASSERT_NE(Bob->PollFor("vornic.Collab.Members", "Bob#2, Ann#1[host]", 30), "") << Bob->Output();
	ASSERT_NO_FATAL_FAILURE(RestartWithEve(GetParam(), {{"Eve", 1}, {"Bob", 2}, {"Ann", 3}}, R"("uid":"")", 1));
	const std::string Members = Bob->PollFor("vornic.Collab.Members", "Eve#1", 30);
	EXPECT_EQ(Members.find("Eve#1[host]"), std::string::npos) << Members;
	ASSERT_NO_FATAL_FAILURE(EveClaimsToHostAndGoes(2));
	AnnComesBack(3);
}

// When Bob joins, the scene's user-joined logic on Ann's viewer gives Ann's own user an attribute,
// which, made by logic every machine runs for itself, is not sent then. The relay restarts: at Ann's
// welcome the room learns her user's attributes before she announces herself as host.
TEST_P(RoomProcesses, AHostWelcomedAgainTellsTheRoomItsUsersAttributesBeforeItAnnouncesItself)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom(JoinsRoomDocument("VornicUtils:GetFirstPlayerController():SetUserAttribute('seat', 'front')")));
	ASSERT_NE(Ann->PollFor("vornic.Collab.Variable Joins", "Variable Joins = \"1\"", 60), "") << Ann->Output();
	RoomId = RoomIdOf();
	ASSERT_FALSE(RoomId.empty());
	VornicTest::FWebSocketRelayServer::FOptions Restarted = RelayOptions(GetParam());
	Restarted.IdsByName = {{"Ann", 5}, {"Bob", 6}};
	Relay.Restart(Restarted);
	ASSERT_NE(PollForAll(*Bob, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#5"}, 90), "") << Bob->Output();
	// Ann's events in the room since the restart, in the order the relay had them.
	std::string Kinds;
	for (const std::string& Frame : Relay.FrameLog())
	{
		const size_t At = Frame.rfind("from " + RoomId + "#5 ", 0) == 0 ? Frame.find("\"k\":\"") : std::string::npos;
		if (At != std::string::npos && Frame.find("\"t\":\"ev\"") != std::string::npos)
		{
			Kinds += (Kinds.empty() ? "" : ",") + Frame.substr(At + 5, Frame.find('"', At + 5) - At - 5);
		}
	}
	EXPECT_EQ(Kinds.rfind("uattr,host,perm", 0), 0u) << Kinds;
}

// Bob met the room on a relay that lists peers as they say. It restarts as one that checks tokens,
// and Eve's hello names Ann's account without Ann's token: the relay lists her as unchecked. Bob
// judges the new relay by its own word, so he takes her for host in neither room, whatever she
// claims; Ann, back with her token, is the host again.
TEST_F(RoomOnAListingRelay, AMemberThatMetAListingRelayTakesNoUncheckedPeerForHostOnACheckingOne)
{
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	ASSERT_NO_FATAL_FAILURE(RestartWithEve(VornicIntegration::ERelayKind::Vouching, {{"Bob", 2}, {"Ann", 3}, {"Eve", 4}}, R"("uid":7)", 4));
	ASSERT_NO_FATAL_FAILURE(EveClaimsToHostAndGoes(2));
	AnnComesBack(3);
}

// On a relay that lists peers as they say, Eve says hello under Ann's account in the lobby's relay
// room and in the room's. Bob cannot tell which of the two is the host, so neither is: he is shown
// that the host cannot be reached, and takes the host's commands from neither, Eve's nor those the
// relay says come from Ann. Once Eve has gone, Ann is the host again in both and the notice goes.
TEST_F(RoomOnAListingRelay, TwoPeersUnderTheHostsAccountMakeNeitherTheHostUntilOneLeaves)
{
	const std::string Unreachable = "The host can't be reached";
	// The viewers draw, so that their screens hold what they show.
	bDrawViews = true;
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	const std::string BobRoom = Ask(*Bob, "vornic.Collab.Room", "Room ");
	const int BobInRoom = std::atoi(ValueIn(BobRoom, "peer").c_str());
	const size_t AnnAt = BobRoom.find("Ann#");
	ASSERT_NE(AnnAt, std::string::npos) << BobRoom;
	const int AnnInRoom = std::atoi(BobRoom.c_str() + AnnAt + 4);
	ASSERT_NE(Bob->PollFor("vornic.Collab.Members", "Bob#2, Ann#1[host]", 30), "") << Bob->Output();
	RoomId = RoomIdOf();
	HostKey = AnnsHostKey();
	ASSERT_FALSE(HostKey.empty());
	EveLobby = SayHello(LobbyId, R"("name":"Eve","lobby":")" + LobbyId + R"(","uid":7)");
	EveRoom = SayHello(RoomId, R"("name":"Eve","voice":"","uid":7)");
	EveMark = "#3";
	ASSERT_NE(Bob->PollFor("vornic.Collab.Room", "Eve#3", 60), "") << Bob->Output();
	const std::string Members = Bob->PollFor("vornic.Collab.Members", "#3", 60);
	ASSERT_NE(Members, "") << Bob->Output();
	EXPECT_EQ(Members.find("[host]"), std::string::npos) << Members;
	EXPECT_NE(Bob->PollFor("vornic.Collab.Chat", Unreachable, 30), "") << Bob->Output();
	EXPECT_TRUE(Shows(*Bob, Unreachable, 30)) << Bob->Output();

	// What the relay says Ann sends counts no more than Eve's own.
	Relay.SendAsIs(LobbyId, 2, R"({"t":"ev","kind":"collab:kick","target":2,"from":1})");
	Relay.SendAsIs(RoomId, BobInRoom, R"({"t":"ev","k":"end","why":"ended","from":)" + std::to_string(AnnInRoom) + "}");
	ASSERT_NO_FATAL_FAILURE(EveClaimsToHostAndGoes(2));

	EXPECT_NE(Bob->PollFor("vornic.Collab.Members", "Ann#1[host]", 60), "") << Bob->Output();
	EXPECT_TRUE(Shows(*Bob, Unreachable, 30, false)) << Bob->Output();
	EXPECT_EQ(Ask(*Bob, "vornic.Collab.Tap Box", "Tapped: Box"), "Tapped: Box answered=1");
	for (FViewerProcess* Viewer : {Ann.get(), Bob.get()})
	{
		EXPECT_NE(Viewer->PollFor("vornic.Collab.Node Lamp", "Node Lamp shown=0", 60), "") << Viewer->Output();
	}
}

// Cyd joins the running session from a lobby whose seats name nobody's account: his ticket names no
// host account, so no machine of the room can be taken for its host, and he is shown that the host
// cannot be reached.
TEST_F(RoomOnACheckingRelay, AGuestWhoseTicketNamesNoHostAccountIsShownTheHostCannotBeReached)
{
	const std::string Unreachable = "The host can't be reached";
	ASSERT_NO_FATAL_FAILURE(OpenRoom());
	SetJoinAnswer(RoomPackageGuid, false);
	// Cyd's viewer draws, so that its screen holds what it shows.
	bDrawViews = true;
	std::unique_ptr<FViewerProcess> Cyd = SignedIn(LobbyUsers[2]);
	Cyd->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(PollForAll(*Cyd, "vornic.Collab.Room", {"Room active=1 host=0 ", "caught-up=1: ", "Ann#", "Bob#"}, 180), "") << Cyd->Output();
	EXPECT_TRUE(Shows(*Cyd, Unreachable, 30)) << Cyd->Output();
}
