// What a scene script's web traffic and pictures cost the viewer when the other side is hostile.
//
// One request answered big: the stand-in service answers with a JSON text of a given length, its
// length stated up front and its body written as the viewer reads it. Two answers: far past the
// script answer's cap (400 MiB) and just within it (15 MiB, read as JSON by the script after).
// Counters: the growth of the process's peak resident memory over the request and its reading
// ("peak_growth_MB", the largest of the runs), the longest piece of game-thread work the request
// made (its completion: "completion_stall_ms"), the script's JSON read of the answer
// ("json_read_ms"), both the largest of the runs, the answer's length, the cap, and whether the
// request succeeded. The run fails unless each request ended with its outcome delivered, the
// answer within the cap as a success whose JSON reads, the one far past it as a failure.
//
// The scene-wide floods, in a viewer world: 40 sockets a scene's script opens, each flooded with
// 1 MiB messages while the game thread is busy ("scene_sockets_peak_mb"), and 60 requests answered
// with 15 MiB each, under the answer's cap, all at once ("scene_requests_peak_mb"). Each fails
// unless the scene's sockets received the flood (or its requests all ended with their outcome).
//
// A scene's scripts as they poll a service, through the scene's graph: a run every tenth of a second
// of the engine's clock for ten minutes, each asking the stand-in for a JSON listing the script reads,
// with a new request each time (100 KB answers) or its one request used again (200 KB): the requests
// that failed ("requests_failed") and the growth of the peak resident memory past the first minute
// ("growth_mb"). Sixty runs asking for 16 MB each at once, each dropping its request once answered:
// the answers that completed ("answers_completed"). Two hundred graph events handing a script node a
// JSON object of 50,000 numbers: the growth of the peak resident memory ("graph_growth_mb"). A script
// that keeps 100,000 JSON values, made a thousand a run: the time the runs took ("kept_objects_ms").
//
// The blend of two pictures of the scene's resources: two 16,384 x 16,384 PNG files of about a
// megabyte each, and two at the blend's cap (4,096 x 4,096), blended by the synchronous form and
// by the asynchronous form after it: the growth of the peak resident memory ("blend_peak_mb") and
// the longest game-thread frame or call while it ran ("blend_frame_ms"). The run fails unless the
// asynchronous blend answered (and, at the cap, wrote its picture).
//
// A server's upload from the user's machine whose request names 131,072 headers, none of them one
// the upload may carry: the time of the call that refuses it (past the cap of names), on the game
// thread ("upload_call_ms"). The run fails unless the upload was answered as not made.
//
// A script's request naming 1,000, 10,000 or 100,000 headers: the time of the script's calls that
// set them and send it, on the game thread ("headers_call_ms"; goal: at most 50 ms), refused at once
// past the cap of names ("refused"). Fails unless the request's outcome was told (a failure when
// refused, an answer when sent). Beside it the engine's request given as many headers, each set
// once and then each set again ("set_ms"): fails unless it holds every name with its last value.
// And the engine's request given 30,000 values appended to one header ("append_ms"; goal: linear,
// a few milliseconds): fails unless the header holds every value in its order.
//
// A server's orders to upload a file of the user's, a thousand a frame until 100,000 were sent (or
// 4,000), each naming the stand-in service and a header of 60,000 characters (or none): the heap
// bytes the viewer still holds once every order was answered and the collector ran
// ("upload_orders_extra_mb"), and the orders that went to the service ("orders_sent"). The run fails
// unless every order was answered.
#include "Async/TaskGraphInterfaces.h"
#include "Characters/VornicController.h"
#include "Dom/JsonObject.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "CappedDownload.h"
#include "HAL/GameThread.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Crc.h"
#include "Rest/VornicWebSocket.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "TestServers.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebServiceStandIn.h"
#include "WebSocketsModule.h"

#include "../../Source/VornicRIZiziri/Tests/EventGraph/GraphTestWorld.h"
#include "../../Source/VornicRIZiziri/Tests/LuaHelpers/FinishedRuns.h"
#include "../../Source/VornicRIZiziri/Tests/Play/PlayTestWorld.h"
#include "../Common/HeldBytes.h"
#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{
	constexpr uint64_t MiB = 1024 * 1024;

	double SecondsSince(std::chrono::steady_clock::time_point Start)
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	}

	// Resets the peak resident size and gives the resident size now; false (the run fails) when the
	// peak cannot be reset.
	bool BeginPeak(benchmark::State& State, long long& OutBeforeKb)
	{
		if (!BenchMemory::ResetPeak())
		{
			State.SkipWithError("the peak resident size cannot be reset");
			return false;
		}
		OutBeforeKb = BenchMemory::StatusKb("VmRSS");
		return true;
	}

	void ScriptAnswer(benchmark::State& State, uint64_t AnswerBytes, bool bWithinCap)
	{
		SetGameThread();
		VornicTest::FWebServiceStandIn Service;
		const std::string Path = "/script/answer/" + std::to_string(AnswerBytes);
		Service.SetStreamedAnswer("GET", Path, AnswerBytes);
		const FString Url(UTF8_TO_TCHAR((Service.Origin() + Path).c_str()));
		double PeakGrowthMb = 0.0;
		double LongestItemMs = 0.0;
		double JsonReadMs = 0.0;
		bool bSucceeded = false;
		for (auto _ : State)
		{
			long long Before = 0;
			if (!BeginPeak(State, Before))
			{
				return;
			}
			UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(GetTransientPackage());
			Request->SetEndpoint(Url);
			// Every outcome sets the response code (-1 without a response).
			constexpr int32 NoOutcome = -2;
			Request->RequestData.ResponseCode = NoOutcome;
			Request->ProcessRequest(-1);
			const auto Done = [Request] { return Request->GetResponseCode() != NoOutcome; };
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
			while (!Done() && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.02);
				for (;;)
				{
					const auto Start = std::chrono::steady_clock::now();
					if (!FGameThreadQueue::RunOne())
					{
						break;
					}
					LongestItemMs = std::max(LongestItemMs, SecondsSince(Start) * 1000.0);
				}
			}
			if (!Done())
			{
				State.SkipWithError("the request's outcome was not delivered");
				return;
			}
			bSucceeded = Request->IsSuccessful();
			if (bSucceeded)
			{
				// The script reads the answer as JSON, as a script does, on the game thread.
				const auto Start = std::chrono::steady_clock::now();
				const bool bRead = Request->GetResponse() != nullptr;
				JsonReadMs = std::max(JsonReadMs, SecondsSince(Start) * 1000.0);
				if (!bRead)
				{
					State.SkipWithError("the answer did not read as JSON");
					return;
				}
			}
			if (bSucceeded != bWithinCap)
			{
				State.SkipWithError(bWithinCap ? "the answer within the cap failed" : "the answer far past the cap was taken");
				return;
			}
			PeakGrowthMb = std::max(PeakGrowthMb, double(BenchMemory::StatusKb("VmHWM") - Before) / 1024.0);
			// Gone before the next run, and what its answer held with it.
			Request->MarkAsGarbage();
			CollectGarbage();
		}
		State.counters["peak_growth_MB"] = PeakGrowthMb;
		State.counters["completion_stall_ms"] = LongestItemMs;
		State.counters["json_read_ms"] = JsonReadMs;
		State.counters["answer_MB"] = double(AnswerBytes) / double(MiB);
		State.counters["cap_MB"] = double(UVornicLuaHttpRequest::GetAnswerLimits().MaxBytes) / double(MiB);
		State.counters["succeeded"] = bSucceeded ? 1.0 : 0.0;
	}

	void BM_ScriptAnswerFarPastItsCap(benchmark::State& State) { ScriptAnswer(State, 400 * MiB, false); }
	BENCHMARK(BM_ScriptAnswerFarPastItsCap)->Iterations(2)->Unit(benchmark::kMillisecond);

	void BM_ScriptAnswerWithinItsCap(benchmark::State& State) { ScriptAnswer(State, 15 * MiB, true); }
	BENCHMARK(BM_ScriptAnswerWithinItsCap)->Iterations(3)->Unit(benchmark::kMillisecond);

	namespace fs = std::filesystem;

	// A viewer world whose scene document lies in a folder of its own, so that its resources are
	// <folder>/scene.
	struct FSceneWorld
	{
		FSceneWorld()
		{
			VornicPlayTests::UsePrivateFolders();
			Folder = fs::temp_directory_path() / ("vornic-bench-scene-" + std::to_string(::getpid()));
			fs::create_directories(Folder / "scene");
			SavedDocument = FVornicVRPackageManager::Get().MainDocumentPath;
			FVornicVRPackageManager::Get().MainDocumentPath = FString(UTF8_TO_TCHAR((Folder / "scene.vrsim").c_str()));
			World = std::make_unique<VornicPlayTests::FPlayWorld>();
		}
		~FSceneWorld()
		{
			World.reset();
			FVornicVRPackageManager::Get().MainDocumentPath = SavedDocument;
			std::error_code Ignored;
			fs::remove_all(Folder, Ignored);
		}
		fs::path Folder;
		FString SavedDocument;
		std::unique_ptr<VornicPlayTests::FPlayWorld> World;
	};

	// Frames of the world until Done holds or Seconds passed; the longest frame in milliseconds.
	template <typename FDone>
	bool RunFrames(VornicPlayTests::FPlayWorld& World, FDone Done, double Seconds, double& LongestMs)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			FGameThreadQueue::WaitForWork(0.005);
			const auto Start = std::chrono::steady_clock::now();
			World.Tick();
			LongestMs = std::max(LongestMs, SecondsSince(Start) * 1000.0);
		}
		return true;
	}

	double PeakGrowthMb(long long BeforeKb)
	{
		return double(BenchMemory::StatusKb("VmHWM") - BeforeKb) / 1024.0;
	}

	void BM_SceneSocketsFlooded(benchmark::State& State)
	{
		SetGameThread();
		FSceneWorld Scene;
		AVornicViewerGameState* Game = Scene.World->GameState;
		VornicTest::FWebSocketEchoServer Server;
		double PeakMb = 0.0;
		int32 Opened = 0;
		for (auto _ : State)
		{
			long long Before = 0;
			if (!BeginPeak(State, Before))
			{
				return;
			}
			TArray<FString> Urls;
			for (int32 Index = 0; Index < 40; ++Index)
			{
				Urls.Add(FString::Printf(TEXT("%s/flood/%d"), UTF8_TO_TCHAR(Server.Url("").c_str()), Index));
				Game->CreateWebSocket(Urls.Last(), false);
			}
			Opened = Game->WebSockets.Num();
			double Frame = 0.0;
			const auto Listening = [Game] {
				return !Game->WebSockets.ContainsByPredicate([](const TSharedPtr<FVornicWebSocket>& Socket) { return !Socket->MessageDelegate.IsBound(); });
			};
			if (Opened == 0 || !RunFrames(*Scene.World, Listening, 30.0, Frame))
			{
				State.SkipWithError("the scene's sockets did not connect");
				return;
			}
			for (const FString& Url : Urls)
			{
				Game->SendWebSocketMessage(Url, TEXT("flood:0:1048576"));
			}
			// The game thread is busy while the floods come: they wait until it runs again, as much of
			// them as the sockets keep.
			const auto Stop = std::chrono::steady_clock::now() + std::chrono::seconds(8);
			int64 Waited = 0;
			while (std::chrono::steady_clock::now() < Stop)
			{
				Waited = std::max(Waited, FWebSocketsModule::GetBytesWaiting());
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
			PeakMb = std::max(PeakMb, PeakGrowthMb(Before));
			if (Waited < int64(MiB))
			{
				State.SkipWithError("the floods did not reach the scene's sockets");
				return;
			}
			const auto Closed = [Game] {
				return !Game->WebSockets.ContainsByPredicate([](const TSharedPtr<FVornicWebSocket>& Socket) { return Socket->IsOpenOrOpening(); });
			};
			for (const TSharedPtr<FVornicWebSocket>& Socket : Game->WebSockets)
			{
				Socket->CloseConnection();
			}
			if (!RunFrames(*Scene.World, Closed, 60.0, Frame))
			{
				State.SkipWithError("the flooded sockets did not close");
				return;
			}
			Game->WebSockets.Empty();
		}
		State.counters["scene_sockets_peak_mb"] = PeakMb;
		State.counters["sockets_opened"] = Opened;
	}
	BENCHMARK(BM_SceneSocketsFlooded)->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_SceneRequestsFlooded(benchmark::State& State)
	{
		SetGameThread();
		FSceneWorld Scene;
		VornicTest::FWebServiceStandIn Service;
		const std::string Path = "/script/answer/flood";
		Service.SetStreamedAnswer("GET", Path, 15 * MiB);
		const FString Url(UTF8_TO_TCHAR((Service.Origin() + Path).c_str()));
		double PeakMb = 0.0;
		int32 Succeeded = 0;
		for (auto _ : State)
		{
			long long Before = 0;
			if (!BeginPeak(State, Before))
			{
				return;
			}
			TArray<UVornicLuaHttpRequest*> Requests;
			constexpr int32 NoOutcome = -2;
			for (int32 Index = 0; Index < 60; ++Index)
			{
				UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(Scene.World->GameState);
				Request->SetEndpoint(Url);
				Request->RequestData.ResponseCode = NoOutcome;
				Request->ProcessRequest(-1);
				Requests.Add(Request);
			}
			double Frame = 0.0;
			const auto Done = [&Requests] {
				return !Requests.ContainsByPredicate([](const UVornicLuaHttpRequest* Request) { return Request->GetResponseCode() == NoOutcome; });
			};
			if (!RunFrames(*Scene.World, Done, 180.0, Frame))
			{
				State.SkipWithError("a request's outcome was not delivered");
				return;
			}
			// The script keeps every request, and reads what succeeded as JSON.
			Succeeded = 0;
			for (UVornicLuaHttpRequest* Request : Requests)
			{
				if (Request->IsSuccessful())
				{
					++Succeeded;
					Request->GetResponse();
				}
			}
			PeakMb = std::max(PeakMb, PeakGrowthMb(Before));
			for (UVornicLuaHttpRequest* Request : Requests)
			{
				Request->MarkAsGarbage();
			}
			Scene.World->Tick();
		}
		State.counters["scene_requests_peak_mb"] = PeakMb;
		State.counters["succeeded"] = Succeeded;
	}
	BENCHMARK(BM_SceneRequestsFlooded)->Iterations(1)->Unit(benchmark::kMillisecond);

	// A script node of the scene's graph that scripts run through, fired by an event of its own:
	// the scripts below park each run on a request and resume it with the answer.
	struct FScriptGraph
	{
		explicit FScriptGraph(const char* Source, const char* Function, TArray<VornicGraphTests::FIn> Values = {})
		{
			Graph.ScriptFedByEvent(Source, Function, MoveTemp(Values), {}, true, Start);
			Graph.SetUp();
			L = Graph.Events->GetLuaState();
		}

		double Number(const char* Name)
		{
			lua_getglobal(L, Name);
			const double Value = lua_tonumber(L, -1);
			lua_pop(L, 1);
			return Value;
		}

		void SetText(const char* Name, const std::string& Value)
		{
			lua_pushlstring(L, Value.data(), Value.size());
			lua_setglobal(L, Name);
		}

		VornicGraphTests::FGraphWorld Graph;
		UVornicDynamicEvent* Start = nullptr;
		lua_State* L = nullptr;
	};

	// The script of a service poll: a request per run (a new one, or the script's one request used
	// again), its answer read as JSON when it comes.
	constexpr const char* PollScript = "Ok, Failed, Pending = Ok or 0, Failed or 0, Pending or 0\n"
									   "function Poll(Exec)\n"
									   "  local Request = Kept or VornicUtils:NewHttpRequest()\n"
									   "  if Reuse then Kept = Request end\n"
									   "  Request:SetEndpoint(Url)\n"
									   "  Exec.bContinueExecution = false\n"
									   "  Exec.FunctionNameOverride = 'Poll_OnResponse'\n"
									   "  Pending = Pending + 1\n"
									   "  Request:ProcessRequest(Exec.ExecutionContextID)\n"
									   "end\n"
									   "function Poll_OnResponse(Exec, Request, Success)\n"
									   "  Exec.bContinueExecution = true\n"
									   "  Pending = Pending - 1\n"
									   "  local Json = Success and Request:GetResponse()\n"
									   "  local Items = Json and Json:GetJsonArrayField('items')\n"
									   "  if Items and Items:GetJsonArraySize() == Expected then Ok = Ok + 1 else Failed = Failed + 1 end\n"
									   "end\n";

	// A JSON answer of about Bytes: records of a few fields, as a service lists them.
	std::string ListingOf(uint64_t Bytes, int32& OutItems)
	{
		std::string Body = "{\"items\":[";
		OutItems = 0;
		while (Body.size() + 64 < Bytes)
		{
			Body += (OutItems ? "," : "") + std::string("{\"id\":") + std::to_string(OutItems) + ",\"name\":\"item " + std::to_string(OutItems) +
				"\",\"price\":" + std::to_string(OutItems % 100) + ".25}";
			++OutItems;
		}
		return Body + "]}";
	}

	// Polls every tenth of a second of the engine's clock for ten minutes, each answered by the
	// stand-in with AnswerBytes of JSON the script reads: with a new request each time, or one request
	// used again. Counters: the requests that failed and the growth of the peak resident memory past
	// the first minute ("growth_mb"). A run that grows past 1.5 GB is stopped and reported so.
	void ScriptPolls(benchmark::State& State, bool bReuse, uint64_t AnswerBytes)
	{
		SetGameThread();
		VornicTest::FWebServiceStandIn Service;
		int32 Items = 0;
		Service.SetAnswer("GET", "/poll", 200, ListingOf(AnswerBytes, Items));
		FScriptGraph Script(PollScript, "Poll");
		Script.SetText("Url", Service.Origin() + "/poll");
		lua_pushinteger(Script.L, Items);
		lua_setglobal(Script.L, "Expected");
		lua_pushboolean(Script.L, bReuse);
		lua_setglobal(Script.L, "Reuse");
		constexpr int32 Polls = 6000;
		constexpr int32 WarmUp = 600;
		double GrowthMb = 0.0;
		int32 Done = 0;
		for (auto _ : State)
		{
			long long Before = 0;
			for (Done = 0; Done < Polls; ++Done)
			{
				if (Done == WarmUp && !BeginPeak(State, Before))
				{
					return;
				}
				Script.Graph.World.Tick(0.1f);
				Script.Start->TriggerWithValues({});
				const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
				while (Script.Number("Pending") > 0 && std::chrono::steady_clock::now() < Deadline)
				{
					FGameThreadQueue::WaitForWork(0.02);
					FGameThreadQueue::Drain();
				}
				if (Script.Number("Pending") > 0)
				{
					State.SkipWithError("a poll's outcome was not delivered");
					return;
				}
				if (Done > WarmUp)
				{
					GrowthMb = PeakGrowthMb(Before);
					if (GrowthMb > 1536.0)
					{
						const std::string Why = "stopped after " + std::to_string(Done) + " polls: the viewer grew by " + std::to_string(int(GrowthMb)) +
							" MB; " + std::to_string(int(Script.Number("Failed"))) + " failed";
						State.SkipWithError(Why.c_str());
						return;
					}
				}
			}
		}
		State.counters["requests_failed"] = Script.Number("Failed");
		State.counters["requests_ok"] = Script.Number("Ok");
		State.counters["growth_mb"] = GrowthMb;
		State.counters["answer_kb"] = double(AnswerBytes) / 1024.0;
	}

	void BM_ScriptPollsWithNewRequests(benchmark::State& State) { ScriptPolls(State, false, 100 * 1000); }
	BENCHMARK(BM_ScriptPollsWithNewRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_ScriptPollsReusingItsRequest(benchmark::State& State) { ScriptPolls(State, true, 200 * 1000); }
	BENCHMARK(BM_ScriptPollsReusingItsRequest)->Iterations(1)->Unit(benchmark::kMillisecond);

	// Sixty runs of a script each ask for an answer of 16 MB (within the answer's cap) at once; each
	// run drops its request once it has looked at the answer. Counter: the answers that completed.
	void BM_ScriptLargeAnswersAtOnce(benchmark::State& State)
	{
		SetGameThread();
		VornicTest::FWebServiceStandIn Service;
		constexpr uint64_t AnswerBytes = 16 * 1000 * 1000;
		Service.SetStreamedAnswer("GET", "/large", AnswerBytes);
		FScriptGraph Script("Ok, Failed, Pending = Ok or 0, Failed or 0, Pending or 0\n"
							"function Fetch(Exec)\n"
							"  local Request = VornicUtils:NewHttpRequest()\n"
							"  Request:SetEndpoint(Url)\n"
							"  Exec.bContinueExecution = false\n"
							"  Exec.FunctionNameOverride = 'Fetch_OnResponse'\n"
							"  Pending = Pending + 1\n"
							"  Request:ProcessRequest(Exec.ExecutionContextID)\n"
							"end\n"
							"function Fetch_OnResponse(Exec, Request, Success)\n"
							"  Exec.bContinueExecution = true\n"
							"  Pending = Pending - 1\n"
							"  if Success and Request:GetResponseCode() == 200 then Ok = Ok + 1 else Failed = Failed + 1 end\n"
							"end\n",
			"Fetch");
		Script.SetText("Url", Service.Origin() + "/large");
		double PeakMb = 0.0;
		for (auto _ : State)
		{
			long long Before = 0;
			if (!BeginPeak(State, Before))
			{
				return;
			}
			for (int32 Index = 0; Index < 60; ++Index)
			{
				Script.Start->TriggerWithValues({});
			}
			double Frame = 0.0;
			if (!RunFrames(Script.Graph.World, [&Script] { return Script.Number("Pending") == 0; }, 120.0, Frame))
			{
				const std::string Why = "an answer's outcome was not delivered: " + std::to_string(int(Script.Number("Ok"))) + " completed, " +
					std::to_string(int(Script.Number("Failed"))) + " failed, " + std::to_string(int(Script.Number("Pending"))) + " waiting";
				State.SkipWithError(Why.c_str());
				return;
			}
			PeakMb = PeakGrowthMb(Before);
		}
		State.counters["answers_completed"] = Script.Number("Ok");
		State.counters["answers_failed"] = Script.Number("Failed");
		State.counters["peak_mb"] = PeakMb;
	}
	BENCHMARK(BM_ScriptLargeAnswersAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

	// Two hundred events of the graph each hand a script node a JSON object of 50,000 numbers, which
	// the script looks at; the graph lets each event's object go after its run. Counter: the growth of
	// the peak resident memory over the events past the first ten ("graph_growth_mb").
	void BM_GraphJsonEvents(benchmark::State& State)
	{
		SetGameThread();
		using namespace VornicGraphTests;
		FScriptGraph Script("Seen = Seen or 0\n"
							"function Take(Exec, Object)\n"
							"  if Object:HasField('v') then Seen = Seen + 1 end\n"
							"end\n",
			"Take", {{EType::eJsonObject}});
		double GrowthMb = 0.0;
		for (auto _ : State)
		{
			long long Before = 0;
			for (int32 Event = 0; Event < 200; ++Event)
			{
				if (Event == 10 && !BeginPeak(State, Before))
				{
					return;
				}
				TArray<TSharedPtr<FJsonValue>> Numbers;
				Numbers.Reserve(50000);
				for (int32 Index = 0; Index < 50000; ++Index)
				{
					Numbers.Add(MakeShared<FJsonValueNumber>(double(Index) * 0.5));
				}
				const TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
				Object->SetArrayField(TEXT("v"), Numbers);
				Script.Start->TriggerWithValues({MakeDynamicData<FJsonObjectData>(Object)});
				Script.Graph.World.Tick(0.1f);
			}
			GrowthMb = PeakGrowthMb(Before);
		}
		if (Script.Number("Seen") != 200)
		{
			State.SkipWithError("the script did not see every event's object");
			return;
		}
		State.counters["graph_growth_mb"] = GrowthMb;
	}
	BENCHMARK(BM_GraphJsonEvents)->Iterations(1)->Unit(benchmark::kMillisecond);

	// A script that keeps 100,000 JSON values in a table, made by a hundred runs of its graph's node
	// of a thousand each: the time all the runs took ("kept_objects_ms"). The run fails unless the
	// script holds every value and each is alive and listed with the scene's script objects.
	void BM_ScriptKeptObjects(benchmark::State& State)
	{
		SetGameThread();
		FScriptGraph Script("Kept = Kept or {}\n"
							"function Make(Exec)\n"
							"  for i = 1, 1000 do Kept[#Kept + 1] = VornicUtils:NewJsonValue() end\n"
							"end\n",
			"Make");
		constexpr int32 Runs = 100;
		double Ms = 0.0;
		for (auto _ : State)
		{
			const auto Start = std::chrono::steady_clock::now();
			for (int32 Run = 0; Run < Runs; ++Run)
			{
				Script.Start->TriggerWithValues({});
			}
			Ms = SecondsSince(Start) * 1000.0;
		}
		lua_getglobal(Script.L, "Kept");
		const lua_Integer Kept = lua_istable(Script.L, -1) ? lua_Integer(lua_rawlen(Script.L, -1)) : 0;
		lua_pop(Script.L, 1);
		int32 Listed = 0;
		for (const TWeakObjectPtr<UObject>& Object : Script.Graph.Events->LuaObjects)
		{
			Listed += Object.IsValid() ? 1 : 0;
		}
		if (Kept != 1000 * Runs || Listed < 1000 * Runs)
		{
			const std::string Why = "the script keeps " + std::to_string(Kept) + " values, " + std::to_string(Listed) + " listed alive";
			State.SkipWithError(Why.c_str());
			return;
		}
		State.counters["kept_objects_ms"] = Ms;
		State.counters["kept_objects"] = double(Kept);
	}
	BENCHMARK(BM_ScriptKeptObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

	// A PNG file of Side x Side pixels of one colour, deflated as it is written (a megabyte or so for
	// 16,384 x 16,384), without a picture in memory.
	bool WriteFlatPng(const fs::path& Path, uint32 Side, const uint8 (&Rgba)[4])
	{
		std::ofstream Out(Path, std::ios::binary);
		const auto Chunk = [&Out](const char* Type, const std::string& Data) {
			const uint32 Length = uint32(Data.size());
			const std::string Body = std::string(Type, 4) + Data;
			const uint32 Crc = FCrc::MemCrc32(Body.data(), uint64(Body.size()), 0);
			const char Head[4] = {char(Length >> 24), char(Length >> 16), char(Length >> 8), char(Length)};
			const char Tail[4] = {char(Crc >> 24), char(Crc >> 16), char(Crc >> 8), char(Crc)};
			Out.write(Head, 4);
			Out.write(Body.data(), std::streamsize(Body.size()));
			Out.write(Tail, 4);
		};
		std::string Header;
		for (int Shift = 24; Shift >= 0; Shift -= 8)
		{
			Header += char((Side >> Shift) & 0xff);
		}
		Header += Header;
		Header += std::string("\x08\x06\x00\x00\x00", 5);
		Out.write("\x89PNG\r\n\x1a\n", 8);
		Chunk("IHDR", Header);
		std::string Row(1 + size_t(Side) * 4, '\0');
		for (uint32 X = 0; X < Side; ++X)
		{
			std::memcpy(&Row[1 + X * 4], Rgba, 4);
		}
		z_stream Zip{};
		if (deflateInit(&Zip, 9) != Z_OK)
		{
			return false;
		}
		std::string Deflated;
		std::string Buffer(1 << 20, '\0');
		for (uint32 Y = 0; Y < Side; ++Y)
		{
			Zip.next_in = reinterpret_cast<Bytef*>(Row.data());
			Zip.avail_in = uInt(Row.size());
			const int Flush = Y + 1 == Side ? Z_FINISH : Z_NO_FLUSH;
			do
			{
				Zip.next_out = reinterpret_cast<Bytef*>(Buffer.data());
				Zip.avail_out = uInt(Buffer.size());
				deflate(&Zip, Flush);
				Deflated.append(Buffer.data(), Buffer.size() - Zip.avail_out);
			} while (Zip.avail_out == 0 || (Flush == Z_FINISH && Zip.avail_in > 0));
		}
		deflateEnd(&Zip);
		Chunk("IDAT", Deflated);
		Chunk("IEND", "");
		return bool(Out);
	}

	void Blend(benchmark::State& State, uint32 Side, bool bWithinCap)
	{
		SetGameThread();
		FSceneWorld Scene;
		const uint8 White[4] = {255, 255, 255, 255};
		const uint8 Shade[4] = {0, 0, 0, 128};
		if (!WriteFlatPng(Scene.Folder / "scene" / "base.png", Side, White) || !WriteFlatPng(Scene.Folder / "scene" / "over.png", Side, Shade))
		{
			State.SkipWithError("the pictures could not be written");
			return;
		}
		AVornicResourcesUtils* Utils = Scene.World->GameState->GetResourcesUtils();
		const VornicLuaTests::FFinishedRuns Runs(UVornicLuaExecutionManager::Get(Scene.World->GameState->EventManagerActor));
		double PeakMb = 0.0;
		double LongestMs = 0.0;
		int64 Context = 100;
		bool bBlended = false;
		for (auto _ : State)
		{
			long long Before = 0;
			if (!BeginPeak(State, Before))
			{
				return;
			}
			const auto Start = std::chrono::steady_clock::now();
			Utils->BlendTwoTextures(TEXT("base.png"), TEXT("over.png"));
			LongestMs = std::max(LongestMs, SecondsSince(Start) * 1000.0);
			Utils->BlendTwoTexturesAsync(TEXT("base.png"), TEXT("over.png"), ++Context);
			const auto Answered = [&Runs, Context] { return Runs.Find(Context) != nullptr; };
			if (!RunFrames(*Scene.World, Answered, 300.0, LongestMs))
			{
				State.SkipWithError("the blend was not answered");
				return;
			}
			PeakMb = std::max(PeakMb, PeakGrowthMb(Before));
			bBlended = Runs.Find(Context)->bSuccess;
			if (bBlended != bWithinCap)
			{
				State.SkipWithError(bWithinCap ? "the blend at its cap failed" : "the blend of pictures past the cap was made");
				return;
			}
		}
		State.counters["blend_peak_mb"] = PeakMb;
		State.counters["blend_frame_ms"] = LongestMs;
		State.counters["side_px"] = Side;
		State.counters["blended"] = bBlended ? 1.0 : 0.0;
	}

	void BM_BlendOfTwoHugePictures(benchmark::State& State) { Blend(State, 16384, false); }
	BENCHMARK(BM_BlendOfTwoHugePictures)->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_BlendAtItsCap(benchmark::State& State) { Blend(State, 4096, true); }
	BENCHMARK(BM_BlendAtItsCap)->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_UserUploadNamingManyHeaders(benchmark::State& State)
	{
		SetGameThread();
		FSceneWorld Scene;
		{
			std::ofstream Clip(Scene.Folder / "scene" / "clip.wav", std::ios::binary);
			Clip << "RIFF-bytes";
		}
		VornicTest::FHttpTestServer Server;
		AVornicResourcesUtils* Utils = Scene.World->GameState->GetResourcesUtils();
		AVornicController* Player = Scene.World->LocalController;
		const VornicLuaTests::FFinishedRuns Runs(UVornicLuaExecutionManager::Get(Scene.World->GameState->EventManagerActor));
		constexpr int32 Headers = 131072;
		double CallMs = 0.0;
		int64 Context = 200;
		for (auto _ : State)
		{
			UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(Player);
			Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
			for (int32 Index = 0; Index < Headers; ++Index)
			{
				Request->AddHeader(FString::Printf(TEXT("X-Named-%06d"), Index), TEXT("v"));
			}
			const auto Start = std::chrono::steady_clock::now();
			Utils->UserUploadResource(Request, TEXT("clip.wav"), ++Context, Player);
			CallMs = std::max(CallMs, SecondsSince(Start) * 1000.0);
			const auto Answered = [&Runs, Context] { return Runs.Find(Context) != nullptr; };
			double LongestMs = 0.0;
			if (!RunFrames(*Scene.World, Answered, 60.0, LongestMs) || Runs.Find(Context)->bSuccess)
			{
				State.SkipWithError("the upload was not answered as not made");
				return;
			}
		}
		State.counters["upload_call_ms"] = CallMs;
		State.counters["headers"] = Headers;
	}
	BENCHMARK(BM_UserUploadNamingManyHeaders)->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_ScriptRequestNamingManyHeaders(benchmark::State& State)
	{
		SetGameThread();
		VornicTest::FHttpTestServer Server;
		const int32 Headers = int32(State.range(0));
		double CallMs = 0.0;
		bool bRefused = false;
		for (auto _ : State)
		{
			UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(GetTransientPackage());
			Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
			constexpr int32 NoOutcome = -2;
			Request->RequestData.ResponseCode = NoOutcome;
			const auto Start = std::chrono::steady_clock::now();
			for (int32 Index = 0; Index < Headers; ++Index)
			{
				Request->AddHeader(FString::Printf(TEXT("X-Named-%06d"), Index), TEXT("v"));
			}
			Request->ProcessRequest(-1);
			CallMs = std::max(CallMs, SecondsSince(Start) * 1000.0);
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			while (Request->GetResponseCode() == NoOutcome && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.02);
				while (FGameThreadQueue::RunOne())
				{
				}
			}
			bRefused = !Request->IsSuccessful();
			if (Request->GetResponseCode() == NoOutcome || bRefused != (Headers > UVornicLuaHttpRequest::GetMaxHeaders()))
			{
				State.SkipWithError("the request's outcome was not told as its headers make it");
				return;
			}
			Request->MarkAsGarbage();
			CollectGarbage();
		}
		State.counters["headers_call_ms"] = CallMs;
		State.counters["headers_call_ms_goal"] = 50.0;
		State.counters["refused"] = bRefused ? 1.0 : 0.0;
		State.counters["headers"] = Headers;
		State.counters["cap"] = UVornicLuaHttpRequest::GetMaxHeaders();
	}
	BENCHMARK(BM_ScriptRequestNamingManyHeaders)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("headers")->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_EngineRequestGivenManyHeaders(benchmark::State& State)
	{
		const int32 Headers = int32(State.range(0));
		TArray<FString> Names;
		for (int32 Index = 0; Index < Headers; ++Index)
		{
			Names.Add(FString::Printf(TEXT("X-Named-%06d"), Index));
		}
		double SetMs = 0.0;
		for (auto _ : State)
		{
			const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
			const auto Start = std::chrono::steady_clock::now();
			for (const TCHAR* Value : {TEXT("first"), TEXT("last")})
			{
				for (const FString& Name : Names)
				{
					Request->SetHeader(Name, Value);
				}
			}
			SetMs = std::max(SetMs, SecondsSince(Start) * 1000.0);
			if (Request->GetAllHeaders().Num() != Headers || Request->GetHeader(Names.Last().ToLower()) != TEXT("last"))
			{
				State.SkipWithError("the request does not hold every name with its last value");
				return;
			}
		}
		State.counters["set_ms"] = SetMs;
		State.counters["headers"] = Headers;
	}
	BENCHMARK(BM_EngineRequestGivenManyHeaders)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("headers")->Iterations(1)->Unit(benchmark::kMillisecond);

	void BM_EngineRequestAppendingToOneHeader(benchmark::State& State)
	{
		const int32 Appends = int32(State.range(0));
		double AppendMs = 0.0;
		for (auto _ : State)
		{
			const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
			const auto Start = std::chrono::steady_clock::now();
			for (int32 Index = 0; Index < Appends; ++Index)
			{
				Request->AppendToHeader(TEXT("X-Appended"), TEXT("value"));
			}
			AppendMs = std::max(AppendMs, SecondsSince(Start) * 1000.0);
			const FString Value = Request->GetHeader(TEXT("x-appended"));
			if (Value.Len() != Appends * 7 - 2 || !Value.StartsWith(TEXT("value, value")) || !Value.EndsWith(TEXT("value, value")))
			{
				State.SkipWithError("the header does not hold every value appended");
				return;
			}
		}
		State.counters["append_ms"] = AppendMs;
		State.counters["appends"] = Appends;
	}
	BENCHMARK(BM_EngineRequestAppendingToOneHeader)->Arg(30000)->ArgName("appends")->Iterations(1)->Unit(benchmark::kMillisecond);
	void BM_UploadOrdersOfAServer(benchmark::State& State)
	{
		SetGameThread();
		FSceneWorld Scene;
		{
			std::ofstream Clip(Scene.Folder / "scene" / "clip.wav", std::ios::binary);
			Clip << "RIFF-bytes";
		}
		VornicTest::FHttpTestServer Server;
		AVornicController* Player = Scene.World->LocalController;
		UVornicLuaExecutionManager* Book = UVornicLuaExecutionManager::Get(Scene.World->GameState->EventManagerActor);
		const int64 Orders = State.range(0);
		const int32 HeaderChars = int32(State.range(1));
		// The server's script request the orders are made from, one for all of them.
		UVornicLuaHttpRequest* Script = NewObject<UVornicLuaHttpRequest>(Player);
		Script->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
		if (HeaderChars > 0)
		{
			Script->AddHeader(TEXT("X-Long"), FString::ChrN(HeaderChars, TEXT('h')));
		}
		const TSharedRef<int64> Answered = MakeShared<int64>(0);
		Book->OnExecutionFinished.AddLambda([Answered](const FVornicFinishedExecution&) { ++*Answered; });
		int64 Context = 1000;
		double LongestMs = 0.0;
		const auto AllAnswered = [&Answered, &Context] { return *Answered == Context - 1000; };
		// One order first, so that what the first one makes once (the service's connection, the log's
		// files) is not counted.
		Player->UploadMediaFromUser(Script, TEXT("clip.wav"), ++Context);
		if (!RunFrames(*Scene.World, AllAnswered, 60.0, LongestMs))
		{
			State.SkipWithError("the first order was not answered");
			return;
		}
		double ExtraMb = 0.0;
		const size_t SentBefore = Server.Requests().size();
		for (auto _ : State)
		{
			BenchHeap::FHeldBytes Held;
			for (int64 Sent = 0; Sent < Orders;)
			{
				for (int32 InFrame = 0; InFrame < 1000 && Sent < Orders; ++InFrame, ++Sent)
				{
					Player->UploadMediaFromUser(Script, TEXT("clip.wav"), ++Context);
				}
				Scene.World->Tick();
			}
			if (!RunFrames(*Scene.World, AllAnswered, 600.0, LongestMs))
			{
				State.SkipWithError(("not every order was answered: " + std::to_string(*Answered) + " of " + std::to_string(Context - 1000)).c_str());
				return;
			}
			CollectGarbage();
			ExtraMb = double(Held.Bytes()) / double(MiB);
		}
		State.counters["orders"] = double(Orders);
		State.counters["header_chars"] = HeaderChars;
		State.counters["orders_sent"] = double(Server.Requests().size() - SentBefore);
		State.counters["upload_orders_extra_mb"] = ExtraMb;
	}
	BENCHMARK(BM_UploadOrdersOfAServer)->Args({100000, 0})->Args({4000, 60000})->Args({100000, 60000})->Iterations(1)->Unit(benchmark::kMillisecond);
}

#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"
#include "EventsSystems/EventsVariable.h"
#include "Modules/ModuleManager.h"

namespace
{
	// A scene graph of 20,000 or 80,000 boolean-expression states, each reading the one boolean
	// variable `flag` (`flag == 'true'`), read as a scene's load reads it (the nodes' and connections' finalisation,
	// then the set-up passes): the time of the reading ("listeners_20k_s", "listeners_80k_s"; goal:
	// 80,000 within 2 s, growing with the states), and of one write of the variable that tells them
	// all ("write_s"). Fails unless the variable has a listener for every state and, after the write,
	// every state holds the new value.
	void BM_BooleanStatesOnOneVariable(benchmark::State& State)
	{
		SetGameThread();
		using namespace VornicGraphTests;
		const int32 States = int32(State.range(0));
		double ReadSeconds = 0.0;
		double WriteSeconds = 0.0;
		bool bWatched = true;
		for (auto _ : State)
		{
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			{
				FGraphWorld Graph;
				UEventsVariable* Flag = NewObject<UEventsVariable>(Graph.Events);
				Flag->Name = TEXT("flag");
				Flag->VariableType = EVariableType::BOOL;
				Flag->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
				Graph.Events->AddVariable(Flag);
				Flag->ValueFromString(TEXT("false"));
				TArray<UVornicDynamicStateBooleanExpression*> Made;
				Made.Reserve(States);
				for (int32 Index = 0; Index < States; ++Index)
				{
					Made.Add(Graph.Node<UVornicDynamicStateBooleanExpression>(EDynamicNodeKind::State, {{EType::eString, Text(TEXT("flag == 'true'"))}}, {{EType::eBoolean}}));
				}
				const auto ReadStart = std::chrono::steady_clock::now();
				Graph.SetUp();
				ReadSeconds = SecondsSince(ReadStart);
				bWatched = Flag->Listeners.Num() == States;

				const auto WriteStart = std::chrono::steady_clock::now();
				Flag->ValueFromString(TEXT("true"));
				WriteSeconds = SecondsSince(WriteStart);
				for (const UVornicDynamicStateBooleanExpression* Each : Made)
				{
					bWatched = bWatched && Each->bValue;
				}
			}
			FModuleManager::Get().UnloadModule(TEXT("UnLua"));
		}
		if (!bWatched)
		{
			State.SkipWithError("a state did not watch the variable or did not take its new value");
			return;
		}
		State.counters["listeners_" + std::to_string(States / 1000) + "k_s"] = ReadSeconds;
		State.counters["write_s"] = WriteSeconds;
	}
	BENCHMARK(BM_BooleanStatesOnOneVariable)->Arg(20000)->Arg(80000)->ArgName("states")->Iterations(1)->Unit(benchmark::kMillisecond);
}
