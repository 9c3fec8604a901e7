// Two viewer processes in the room of one lobby's session: the host starts the session with a
// package that the web service's stand-in serves, both download it and open its scene, and changes
// made to the scene on one machine reach the other through the room's relay.
#include "LobbyProcessesFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using VornicIntegration::FViewerProcess;
using VornicIntegration::LobbyId;
using VornicIntegration::LobbyUsers;

namespace
{
	namespace fs = std::filesystem;

	const std::string RoomPackageGuid = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

	// A group away from the origin holding a box, and a lid under the box.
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
  }
}
)";

	std::string ReadAll(const fs::path& File)
	{
		std::ifstream In(File, std::ios::binary);
		std::ostringstream Bytes;
		Bytes << In.rdbuf();
		return Bytes.str();
	}

	// The package archive: its metadata first, then the scene document encoded by protoc. Empty when
	// a step failed.
	std::string MakeRoomPackage(const fs::path& Work)
	{
		fs::create_directories(Work);
		std::ofstream(Work / "room.txtpb") << RoomDocument;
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
		return ReadAll(Work / "room.vrpackage");
	}

	class RoomProcesses : public VornicIntegration::FLobbyProcessesTest
	{
	protected:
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
	};
}

// Ann opens a lobby with the package and Bob joins it; Ann starts the session: both viewers fetch the
// package once from the stand-in, open its scene and meet in the room, Bob catching up from Ann. A
// box Ann moves lands at the same place on Bob's viewer, a box Bob hides is hidden on Ann's, and
// when Bob's viewer stops, Ann's room lists nobody. No password reaches a log.
TEST_F(RoomProcesses, GuestLoadsTheHostsSceneAndChangesTravelBothWays)
{
	const std::string Package = MakeRoomPackage(Folder.Path / "package");
	ASSERT_FALSE(Package.empty()) << "the package could not be made";
	Web.ServePackage(RoomPackageGuid, "Room", Package);

	std::unique_ptr<FViewerProcess> Ann = SignedIn(LobbyUsers[0]);
	Ann->Send("vornic.Collab.CreateLobby " + RoomPackageGuid);
	ASSERT_NE(Ann->PollFor("vornic.Collab.Members", "Lobby " + LobbyId + " host=1", 60), "") << Ann->Output();
	std::unique_ptr<FViewerProcess> Bob = SignedIn(LobbyUsers[1]);
	Bob->Send("vornic.Collab.JoinLobby " + LobbyId);
	ASSERT_NE(Bob->PollFor("vornic.Collab.Members", "Lobby " + LobbyId + " host=0", 60), "") << Bob->Output();
	ASSERT_NE(Ann->PollFor("vornic.Collab.Members", ", Bob#", 60), "") << Ann->Output();

	ASSERT_TRUE(StartSession(*Ann)) << Ann->Output();
	const std::string AnnRoom = Ann->PollFor("vornic.Collab.Room", "caught-up=1: Bob#", 180);
	EXPECT_NE(AnnRoom.find("Room active=1 host=1 "), std::string::npos) << AnnRoom << "\n" << Ann->Output();
	const std::string BobRoom = Bob->PollFor("vornic.Collab.Room", "caught-up=1: Ann#", 180);
	ASSERT_NE(BobRoom.find("Room active=1 host=0 "), std::string::npos) << BobRoom << "\n" << Bob->Output();
	EXPECT_EQ(Web.PackageFetches(RoomPackageGuid), 2) << "each viewer downloads the package once";

	// The same scene on both: the box where the document puts it.
	const std::string AnnBox = Ann->PollFor("vornic.Collab.Node Box", "Node Box shown=1 at ", 30);
	ASSERT_NE(AnnBox, "") << Ann->Output();
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", AnnBox.substr(AnnBox.find("Node Box")), 30), "") << Bob->Output();

	// Ann moves the box: Bob's box lands where Ann's is.
	const size_t BeforeMove = Ann->Output().size();
	Ann->Send("vornic.Collab.MoveNode Box 0 75 20");
	ASSERT_TRUE(Ann->WaitFor("Moved: Node Box", 30, std::string())) << Ann->Output();
	const std::string Moved = VornicIntegration::LineWith(Ann->OutputSince(BeforeMove), "Moved: Node Box");
	const std::string MovedState = Moved.substr(Moved.find("Node Box"));
	EXPECT_NE(MovedState, AnnBox.substr(AnnBox.find("Node Box")));
	EXPECT_NE(Bob->PollFor("vornic.Collab.Node Box", MovedState, 60), "") << Bob->Output();

	// Bob hides the box: it is hidden on Ann's viewer, its lid with it.
	Bob->Send("vornic.Collab.ShowNode Box 0");
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Box", "Node Box shown=0", 60), "") << Ann->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Node Lid", "Node Lid shown=0", 30), "") << Ann->Output();

	// Bob's viewer stops: Ann's room goes on without him.
	Bob->Terminate();
	EXPECT_EQ(Bob->WaitForExit(60), 0) << Bob->Output();
	EXPECT_NE(Ann->PollFor("vornic.Collab.Room", "caught-up=1:\n", 60), "") << Ann->Output();

	ExpectNoPasswords({Ann.get(), Bob.get()});
}
