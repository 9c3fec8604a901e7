// Dashboard reports of scripts: a metric value of an open run is written as one row to the dashboard
// server (its key fields, its value text escaped once, the run's credentials in the headers), and the
// run resumes with the server's verdict; refusals carry the sentence that says why. A file is stored
// in the project's cloud files first and its reference reported.
#include "../Play/PlayTestWorld.h"

#include "Engine/Engine.h"
#include "EventsSystems/VornicEventManager.h"
#include "Managers/VornicDashboardNote.h"
#include "Managers/VornicDashboardSession.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"
#include "WebServiceStandIn.h"

#include <filesystem>
#include <fstream>

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	class LuaDashboardReports : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Events = World.GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			Session = World.GameState->DashboardSession;
			ASSERT_NE(Session, nullptr);
			Board = NewObject<UVornicLuaDashboard>(Events);
			Board->Initialize(Events);
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& F) { Finished.Add(F); });
		}

		// The run as the session opens it for a signed-in user.
		void Open()
		{
			World.GameState->GetVornicData()->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT(""), TEXT(""), TEXT(""), false);
			Session->ServerUrl = UTF8_TO_TCHAR(Service.Origin().c_str());
			Session->ServerToken = TEXT("user-token");
			Session->WriteKey = TEXT("write-key");
			Session->SessionId = TEXT("0b0e6a52-6a43-4d3e-9f0e-0a5b5c3d2e1f");
		}

		const FVornicFinishedExecution* Report(const FString& Metric, const FString& Value, int64 Context)
		{
			Board->ReportValue(World.LocalController, Metric, Value, Context);
			const auto Found = [this, Context] { return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; }); };
			EXPECT_TRUE(PumpUntil([&] { World.Tick(); return Found() != nullptr; }));
			return Found();
		}

		VornicTest::FWebServiceStandIn Service;
		FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		UVornicDashboardSession* Session = nullptr;
		UVornicLuaDashboard* Board = nullptr;
		TArray<FVornicFinishedExecution> Finished;
	};
}

TEST_F(LuaDashboardReports, AValueOfAnOpenRunIsWrittenAsOneRow)
{
	Open();
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	GEngine->ClearOnScreenDebugMessages();
	const FVornicFinishedExecution* Done = Report(TEXT("score"), TEXT("7 \"of\" 10\n"), 1);
	ASSERT_NE(Done, nullptr);
	EXPECT_TRUE(Done->bSuccess);
	EXPECT_TRUE(GEngine->GetOnScreenDebugMessages().IsEmpty()) << "a success shows nothing";
	const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0].Method, "POST");
	EXPECT_EQ(Requests[0].Header("Authorization"), "Bearer user-token");
	EXPECT_EQ(Requests[0].Header("X-DA-Key"), "write-key");
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Requests[0].Body.c_str())), Body));
	const TSharedPtr<FJsonObject> Key = Body->GetObjectField(TEXT("dynamic_key"));
	EXPECT_EQ(Key->GetStringField(TEXT("kind")), TEXT("value"));
	EXPECT_EQ(Key->GetStringField(TEXT("sid")), Session->SessionId);
	EXPECT_EQ(Key->GetStringField(TEXT("mid")), TEXT("score"));
	EXPECT_EQ(Body->GetStringField(TEXT("value")), TEXT("{\"pass_mark_at_time\": null, \"v\": 1, \"value\": \"7 \\\"of\\\" 10\\n\"}"));
}

TEST_F(LuaDashboardReports, RefusalsSayWhy)
{
	struct FCase
	{
		const char* Answer;
		int Status;
		const TCHAR* Shown;
	};
	const FCase Cases[] = {
		{"{\"status_code\":\"E_012035\"}", 200, TEXT("already reported in this session - the value that was reported first stands, nothing was overwritten")},
		{"{\"status_code\":\"E_012034\"}", 200, TEXT("the package's Experience Key is not valid on this server")},
		{"not json", 401, TEXT("the access token was refused - sign in to Skyvale again")},
		{"{\"detail\":\"forbidden\"}", 403, TEXT("the access token was refused - sign in to Skyvale again")},
		{"not json", 500, TEXT("the dashboard server answered HTTP 500")},
		{"<html>", 200, TEXT("the dashboard server answered HTTP 200")},
		{"{\"status_code\":\"E_999\"}", 200, TEXT("refused - E_999")},
	};
	Open();
	int64 Context = 10;
	for (const FCase& Case : Cases)
	{
		Service.SetAnswer("POST", "/attribute/set", Case.Status, Case.Answer);
		GEngine->ClearOnScreenDebugMessages();
		const FVornicFinishedExecution* Done = Report(TEXT("score"), TEXT("1"), ++Context);
		ASSERT_NE(Done, nullptr);
		EXPECT_FALSE(Done->bSuccess);
		const TArray<FScreenMessageString> Shown = GEngine->GetOnScreenDebugMessages();
		EXPECT_TRUE(Shown.ContainsByPredicate([&Case](const FScreenMessageString& Line) { return Line.ScreenMessage == FString(TEXT("Report Dashboard Value: ")) + Case.Shown; }))
			<< TCHAR_TO_UTF8(Case.Shown);
	}
	// Before the request: no metric, and a run that is not open.
	const size_t Sent = Service.Requests().size();
	EXPECT_FALSE(Report(TEXT(""), TEXT("1"), 20)->bSuccess);
	Session->SessionId.Empty();
	World.GameState->GetVornicData()->SetDashboardProject(TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), false);
	EXPECT_EQ(Session->WhyNotOpen(), TEXT("this package names no feedback project - set one in Vornic Tessary (Evaluation menu, Feedback) and export again"));
	EXPECT_FALSE(Report(TEXT("score"), TEXT("1"), 21)->bSuccess);
	EXPECT_EQ(Service.Requests().size(), Sent);
	EXPECT_EQ(UVornicDashboardSession::JsonEscape(TEXT("a\tb\x01\\")), TEXT("a\\tb\\u0001\\\\"));
}

namespace
{
	// A report of a file: the file of the package's resources goes to the project's cloud files
	// through the web service (reserve, store, confirm), then its reference is the metric's value.
	class LuaDashboardFileReports : public LuaDashboardReports
	{
	protected:
		void SetUp() override
		{
			LuaDashboardReports::SetUp();
			ASSERT_TRUE(Folder.IsValid());
			std::filesystem::create_directories(Folder.Path("scene"));
			std::ofstream(Folder.Path("scene/shot.png"), std::ios::binary) << "picture bytes";
			std::ofstream(Folder.Path("scene/empty.wav"), std::ios::binary);
			FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str());
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR((Service.Origin() + "/").c_str()));
			Open();
			World.GameState->GetVornicData()->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT("upload-key"), TEXT(""), TEXT(""), false);
			AnswerAsTheServiceDoes();
		}

		void AnswerAsTheServiceDoes()
		{
			Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
			Service.SetAnswer("POST", "/cloud_files/upload/init", 200, "{\"url\":\"" + Service.Origin() + "/storage/slot-9\",\"upload_guid\":\"up-9\"}");
			Service.SetAnswer("PUT", "/storage/slot-9", 200, "");
			Service.SetAnswer("POST", "/cloud_files/upload/complete", 200,
				"{\"status_code\":\"S_013005\",\"file\":{\"guid\":\"file-77\",\"filename\":\"shot.png\",\"public_url\":\"\"}}");
		}

		void TearDown() override
		{
			FVornicVRPackageManager::Get().MainDocumentPath.Empty();
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		const FVornicFinishedExecution* ReportFile(const FString& FileName, int64 Context)
		{
			GEngine->ClearOnScreenDebugMessages();
			Board->ReportFile(World.LocalController, TEXT("evidence"), FileName, Context);
			const auto Found = [this, Context] { return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; }); };
			EXPECT_TRUE(PumpUntil([&] { World.Tick(); return Found() != nullptr; }));
			return Found();
		}

		static TSharedPtr<FJsonObject> BodyOf(const VornicTest::FWebServiceRequest& Request)
		{
			TSharedPtr<FJsonObject> Body;
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Request.Body.c_str())), Body);
			return Body;
		}

		// "METHOD path" of every request, in order.
		std::vector<std::string> Calls() const
		{
			std::vector<std::string> Out;
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				Out.push_back(Request.Method + " " + Request.Target);
			}
			return Out;
		}

		bool Shows(const FString& Line) const
		{
			return GEngine->GetOnScreenDebugMessages().ContainsByPredicate([&Line](const FScreenMessageString& Each) { return Each.ScreenMessage == Line; });
		}

		VornicTests::FScratchFolder Folder{"vornic-dashboard-files"};
	};
}

TEST_F(LuaDashboardFileReports, AFileIsStoredInTheProjectsFilesAndItsReferenceIsTheValue)
{
	const FVornicFinishedExecution* Done = ReportFile(TEXT("shot.png"), 1);
	ASSERT_NE(Done, nullptr);
	EXPECT_TRUE(Done->bSuccess);
	const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
	ASSERT_EQ(Calls(), (std::vector<std::string>{"POST /cloud_files/upload/init", "PUT /storage/slot-9", "POST /cloud_files/upload/complete", "POST /attribute/set"}));
	// The service's requests carry the upload key twice; the storage request carries only the bytes.
	const TSharedPtr<FJsonObject> Reserve = BodyOf(Requests[0]);
	ASSERT_TRUE(Reserve.IsValid());
	EXPECT_EQ(Reserve->GetStringField(TEXT("filename")), TEXT("shot.png"));
	EXPECT_EQ(Reserve->GetStringField(TEXT("size")), TEXT("13"));
	EXPECT_EQ(Reserve->GetStringField(TEXT("api_key")), TEXT("upload-key"));
	EXPECT_EQ(Requests[0].Header("X-Api-Key"), "upload-key");
	EXPECT_EQ(Requests[1].Body, "picture bytes");
	EXPECT_FALSE(Requests[1].HasHeader("X-Api-Key"));
	const TSharedPtr<FJsonObject> Confirm = BodyOf(Requests[2]);
	ASSERT_TRUE(Confirm.IsValid());
	EXPECT_EQ(Confirm->GetStringField(TEXT("upload_guid")), TEXT("up-9"));
	EXPECT_EQ(Requests[2].Header("X-Api-Key"), "upload-key");
	const TSharedPtr<FJsonObject> Row = BodyOf(Requests[3]);
	ASSERT_TRUE(Row.IsValid());
	EXPECT_EQ(Row->GetObjectField(TEXT("dynamic_key"))->GetStringField(TEXT("mid")), TEXT("evidence"));
	EXPECT_EQ(Row->GetStringField(TEXT("value")), TEXT("{\"pass_mark_at_time\": null, \"v\": 1, \"value\": \"vornic-project-file:project-1/file-77\"}"));
	EXPECT_EQ(Requests[3].Header("X-DA-Key"), "write-key");
}

TEST_F(LuaDashboardFileReports, AFailedUploadSaysWhyAndReleasesAReservationItHolds)
{
	struct FCase
	{
		const char* What;
		const char* Path;
		std::string Method;
		int Status;
		std::string Answer;
		const TCHAR* Shown;
		std::vector<std::string> Calls;
	};
	const std::string Stored = "{\"status_code\":\"S_013005\",\"file\":{\"guid\":\"\"}}";
	const FCase Cases[] = {
		{"reserve refused", "/cloud_files/upload/init", "POST", 200, "{\"status_code\":\"E_013001\",\"message\":\"the project has no Cloud Files\"}",
			TEXT("the project has no Cloud Files"), {"POST /cloud_files/upload/init"}},
		{"reserve without an answer", "/cloud_files/upload/init", "POST", 502, "gateway",
			TEXT("the upload could not be started (the file server answered HTTP 502)"), {"POST /cloud_files/upload/init"}},
		{"storage refuses", "/storage/slot-9", "PUT", 403, "",
			TEXT("the file could not be sent to storage (the file server answered HTTP 403)"),
			{"POST /cloud_files/upload/init", "PUT /storage/slot-9", "POST /cloud_files/upload/abort"}},
		{"confirm refused", "/cloud_files/upload/complete", "POST", 200, "{\"status_code\":\"E_013009\"}",
			TEXT("the upload was not accepted (the file server answered HTTP 200)"),
			{"POST /cloud_files/upload/init", "PUT /storage/slot-9", "POST /cloud_files/upload/complete", "POST /cloud_files/upload/abort"}},
		{"stored but unnamed", "/cloud_files/upload/complete", "POST", 200, Stored, TEXT("the file was stored but the server named no file"),
			{"POST /cloud_files/upload/init", "PUT /storage/slot-9", "POST /cloud_files/upload/complete"}},
	};
	int64 Context = 10;
	for (const FCase& Case : Cases)
	{
		AnswerAsTheServiceDoes();
		Service.SetAnswer(Case.Method, Case.Path, Case.Status, Case.Answer);
		Service.ClearRequests();
		const FVornicFinishedExecution* Done = ReportFile(TEXT("shot.png"), ++Context);
		ASSERT_NE(Done, nullptr) << Case.What;
		EXPECT_FALSE(Done->bSuccess) << Case.What;
		EXPECT_TRUE(Shows(FString(TEXT("Report Dashboard File: ")) + Case.Shown)) << Case.What;
		// The abort is sent without waiting: give it the time to arrive.
		PumpUntil([&] { World.Tick(); return Calls().size() >= Case.Calls.size(); });
		EXPECT_EQ(Calls(), Case.Calls) << Case.What;
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			if (Request.Target == "/cloud_files/upload/abort")
			{
				EXPECT_EQ(BodyOf(Request)->GetStringField(TEXT("upload_guid")), TEXT("up-9")) << Case.What;
			}
		}
	}
}

TEST_F(LuaDashboardFileReports, AFileThatIsNotThereOrIsEmptyIsNotSent)
{
	const struct
	{
		const TCHAR* Name;
		const TCHAR* Shown;
	} Cases[] = {
		{TEXT("missing.png"), TEXT("no such file among the package's resources - missing.png")},
		{TEXT("empty.wav"), TEXT("no such file among the package's resources - empty.wav")},
		{TEXT("../scene/shot.png"), TEXT("no such file among the package's resources - ../scene/shot.png")},
		{TEXT("../../etc/passwd"), TEXT("no such file among the package's resources - ../../etc/passwd")},
		{TEXT("/etc/passwd"), TEXT("no such file among the package's resources - /etc/passwd")},
		{TEXT(""), TEXT("no file - connect the FileName of a Take Screenshot to file, Capture Camera to File or Stop Sound Recording node")},
	};
	int64 Context = 30;
	for (const auto& Case : Cases)
	{
		const FVornicFinishedExecution* Done = ReportFile(Case.Name, ++Context);
		ASSERT_NE(Done, nullptr);
		EXPECT_FALSE(Done->bSuccess);
		EXPECT_TRUE(Shows(FString(TEXT("Report Dashboard File: ")) + Case.Shown)) << TCHAR_TO_UTF8(Case.Name);
	}
	// A package without an upload key cannot store files.
	World.GameState->GetVornicData()->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT(""), TEXT(""), TEXT(""), false);
	EXPECT_FALSE(ReportFile(TEXT("shot.png"), 40)->bSuccess);
	EXPECT_TRUE(Calls().empty());
}

TEST_F(LuaDashboardFileReports, StoredFilesAreFetchedAndDeletedByReference)
{
	Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"url\":\"" + Service.Origin() + "/storage/photo\"}");
	Service.SetAnswer("GET", "/storage/photo", 200, "png bytes");
	FString Error = TEXT("unset");
	std::string Got;
	Session->FetchFileByRef(TEXT("VORNIC-PROJECT-FILE:project-1/a/b c"), [&](const TArray<uint8>& Bytes, const FString& Why) {
		Got.assign(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
		Error = Why;
	});
	ASSERT_TRUE(PumpUntil([&] { return Error != TEXT("unset"); }));
	EXPECT_EQ(Got, "png bytes");
	EXPECT_TRUE(Error.IsEmpty());
	EXPECT_EQ(Service.Requests()[Service.Requests().size() - 2].Target, "/cloud_files/file/download?file_guid=a%2Fb%20c");

	const struct
	{
		int Status;
		const char* Answer;
		bool bOk;
		const TCHAR* Why;
	} Deletes[] = {
		{200, "{\"status_code\":\"s_013017\"}", true, TEXT("")},
		{404, "{\"status_code\":\"E_013016\"}", true, TEXT("")},
		{200, "{\"status_code\":\"E_013001\"}", false, TEXT("the file service refused to delete it - E_013001")},
		{200, "", false, TEXT("the file service refused to delete it")},
	};
	for (const auto& Case : Deletes)
	{
		Service.SetAnswer("DELETE", "/cloud_files/file/delete", Case.Status, Case.Answer);
		bool bDone = false;
		Session->DeleteFileByRef(TEXT("vornic-project-file:project-1/f9"), [&](bool bOk, const FString& Why) {
			EXPECT_EQ(bOk, Case.bOk) << Case.Answer;
			EXPECT_EQ(Why, FString(Case.Why)) << Case.Answer;
			bDone = true;
		});
		ASSERT_TRUE(PumpUntil([&] { return bDone; }));
		const VornicTest::FWebServiceRequest Sent = Service.Requests().back();
		EXPECT_EQ(Sent.Method + " " + Sent.Target, "DELETE /cloud_files/file/delete?file_guid=f9") << "the configured address ends in a slash";
		EXPECT_EQ(Sent.Header("X-Api-Key"), "upload-key");
	}

	// References that name no project file are refused before anything is sent.
	const size_t Sent = Service.Requests().size();
	for (const TCHAR* Bad : {TEXT("vornic-project-file:project-1"), TEXT("vornic-project-file:project-1/"), TEXT("https://s.example/f9"), TEXT("")})
	{
		bool bDone = false;
		Session->DeleteFileByRef(Bad, [&](bool bOk, const FString& Why) {
			EXPECT_FALSE(bOk);
			EXPECT_EQ(Why, TEXT("not a file this project holds"));
			bDone = true;
		});
		EXPECT_TRUE(bDone) << TCHAR_TO_UTF8(Bad);
	}
	EXPECT_EQ(Service.Requests().size(), Sent);
}

namespace
{
	// The answer of one note report.
	struct FNoteReport
	{
		bool bDone = false;
		bool bOk = false;
		FString Message;
		TArray<FString> Photos;
		TArray<FString> Clips;
		FString Strokes;
	};

	FVornicDashboardNote NoteWithMedia()
	{
		FVornicDashboardNote Note;
		Note.Id = TEXT("abcdef12-3456-4789-8abc-def012345678");
		Note.Title = TEXT("Valve \"B\"");
		Note.Text = TEXT("leaks");
		Note.Yaw = 42.25f;
		Note.PhotoBytes = {{}, {'p', 'n', 'g'}};
		Note.PhotoUrls = {TEXT("vornic-project-file:project-1/old")};
		Note.ClipBytes = {{'w', 'a', 'v'}};
		Note.ClipDurations = {2.25f};
		Note.StrokesUrl = TEXT("vornic-project-file:project-1/strokes");
		Note.StrokeCount = 2;
		return Note;
	}
}

TEST_F(LuaDashboardFileReports, NotesStoreOnlyNewMediaAndSayWhatCouldNotBeStored)
{
	const auto Report = [this](const FVornicDashboardNote& Note) {
		FNoteReport Got;
		Session->ReportNote(Note, [&Got](bool bOk, const FString& Message, const TArray<FString>& Photos, const TArray<FString>& Clips, const FString& Strokes) {
			EXPECT_FALSE(Got.bDone) << "answered once";
			Got = {true, bOk, Message, Photos, Clips, Strokes};
		});
		EXPECT_TRUE(PumpUntil([&] { World.Tick(); return Got.bDone; }));
		return Got;
	};
	const auto LastRow = [this](TSharedPtr<FJsonObject>& Key) {
		TSharedPtr<FJsonObject> Value;
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			if (Request.Target == "/attribute/set")
			{
				const TSharedPtr<FJsonObject> Body = BodyOf(Request);
				Key = Body->GetObjectField(TEXT("dynamic_key"));
				FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Body->GetStringField(TEXT("value"))), Value);
			}
		}
		return Value;
	};

	Service.ClearRequests();
	FNoteReport Got = Report(NoteWithMedia());
	EXPECT_TRUE(Got.bOk) << TCHAR_TO_UTF8(*Got.Message);
	EXPECT_TRUE(Got.Message.IsEmpty());
	EXPECT_EQ(Got.Photos, (TArray<FString>{TEXT("vornic-project-file:project-1/old"), TEXT("vornic-project-file:project-1/file-77")}));
	EXPECT_EQ(Got.Clips, TArray<FString>{TEXT("vornic-project-file:project-1/file-77")});
	EXPECT_EQ(Got.Strokes, TEXT("vornic-project-file:project-1/strokes")) << "a stored drawing is not sent again";
	std::vector<std::string> Names;
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		if (Request.Target == "/cloud_files/upload/init")
		{
			Names.push_back(TCHAR_TO_UTF8(*BodyOf(Request)->GetStringField(TEXT("filename"))));
		}
	}
	std::sort(Names.begin(), Names.end());
	EXPECT_EQ(Names, (std::vector<std::string>{"note-abcdef12-view-2.png", "note-abcdef12-voice-1.wav"}));
	TSharedPtr<FJsonObject> Key;
	TSharedPtr<FJsonObject> Row = LastRow(Key);
	ASSERT_TRUE(Row.IsValid());
	EXPECT_EQ(Key->GetStringField(TEXT("kind")), TEXT("entry"));
	EXPECT_EQ(Key->GetStringField(TEXT("eid")), NoteWithMedia().Id);
	EXPECT_EQ(Row->GetStringField(TEXT("card_cid")), TEXT("card:general-notes"));
	EXPECT_EQ(Row->GetStringField(TEXT("title")), TEXT("Valve \"B\""));
	EXPECT_EQ(Row->GetObjectField(TEXT("location"))->GetNumberField(TEXT("yaw")), 42.2);
	const TArray<TSharedPtr<FJsonValue>> Snapshots = Row->GetArrayField(TEXT("snapshots"));
	ASSERT_EQ(Snapshots.Num(), 2);
	EXPECT_EQ(Snapshots[0]->AsObject()->GetStringField(TEXT("url")), TEXT("vornic-project-file:project-1/old"));
	EXPECT_TRUE(Snapshots[1]->AsObject()->GetBoolField(TEXT("annotated")));
	EXPECT_EQ(Row->GetArrayField(TEXT("audios"))[0]->AsObject()->GetNumberField(TEXT("duration_s")), 2.2);
	EXPECT_EQ(Row->GetArrayField(TEXT("strokes"))[0]->AsObject()->GetNumberField(TEXT("count")), 2.0);

	// A reply whose photo cannot be stored is still saved, without the photo, and says so.
	Service.SetAnswerWhenBodyHas("POST", "/cloud_files/upload/init", "-view-", 200, "{\"message\":\"no room\",\"status_code\":\"E_013002\"}");
	FVornicDashboardNote Reply = NoteWithMedia();
	Reply.EntryId = TEXT("entry-7");
	Reply.PhotoUrls.Reset();
	Reply.PhotoBytes = {{'p'}};
	Reply.Yaw = std::numeric_limits<float>::quiet_NaN();
	Got = Report(Reply);
	EXPECT_TRUE(Got.bOk);
	EXPECT_EQ(Got.Message, TEXT("saved, but the photos could not be uploaded"));
	EXPECT_EQ(Got.Photos, TArray<FString>{FString()});
	Row = LastRow(Key);
	ASSERT_TRUE(Row.IsValid());
	EXPECT_EQ(Key->GetStringField(TEXT("kind")), TEXT("reply"));
	EXPECT_EQ(Key->GetStringField(TEXT("rid")), Reply.Id);
	EXPECT_EQ(Key->GetStringField(TEXT("eid")), TEXT("entry-7"));
	EXPECT_EQ(Row->GetStringField(TEXT("source")), TEXT("vr"));
	EXPECT_FALSE(Row->HasField(TEXT("card_cid")));
	EXPECT_FALSE(Row->HasField(TEXT("snapshots")));
	EXPECT_TRUE(Row->HasField(TEXT("audios")));

	// Not a value a number can be read from: 0.0. A note not taken this run is not sent.
	Reply.EntryId.Empty();
	EXPECT_TRUE(Session->NoteRowValue(Reply, {}, {}, FString(), FDateTime(2024, 5, 1, 12, 30, 0)).Contains(TEXT("\"yaw\": 0.0}")));
	EXPECT_TRUE(Session->NoteRowValue(Reply, {}, {}, FString(), FDateTime(2024, 5, 1, 12, 30, 0)).Contains(TEXT("\"stamp\": \"2024-05-01 12:30\", \"tz\": \"utc\"")));
	FVornicDashboardNote Untaken;
	Got = Report(Untaken);
	EXPECT_FALSE(Got.bOk);
	EXPECT_EQ(Got.Message, TEXT("this note was not taken during this run"));
}
