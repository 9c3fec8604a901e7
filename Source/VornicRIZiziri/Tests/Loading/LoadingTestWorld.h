// The loading tests' world: a standalone viewer world with its main document node, readers that queue
// records the tests script, and a recorder of what a read's delegates report.
#pragma once

#include <chrono>

#include "../Play/PlayTestWorld.h"
#include "Data/VornicGeometry.h"
#include "Managers/VornicVRPackageManager.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReadOperation.h"
#include "Readers/VornicReadThread.h"
#include "Readers/VornicReader.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "Tests/GameThreadPump.h"

#include <atomic>
#include <functional>

namespace VornicLoadingTests
{
	using namespace VornicPlayTests;

	// A reader whose read is a function of the test: it queues records through the package manager.
	class FScriptedReader : public IVornicReader
	{
	public:
		bool Init(const FReaderInitData& InitData) override
		{
			Path = InitData.FilePath;
			return bInitSucceeds;
		}
		void ReadAsync() override
		{
			if (Script)
			{
				Script(*PackageManager);
			}
			bSuccess = bReadSucceeds;
			ErrorCode = ReadErrorCode;
			bReadDone = true;
		}

		static inline std::function<void(FVornicReaderPackageManager&)> Script;
		static inline bool bInitSucceeds = true;
		static inline bool bReadSucceeds = true;
		static inline int32 ReadErrorCode = 0;
		static void Reset()
		{
			Script = nullptr;
			bInitSucceeds = true;
			bReadSucceeds = true;
			ReadErrorCode = 0;
		}
		FString Path;
		std::atomic<bool> bReadDone{false};
	};

	// What one read reported.
	struct FReadReport
	{
		TArray<int32> Percents;
		TArray<FString> Steps;
		int32 NumFinished = 0;
		int32 NumFailed = 0;
		int32 ErrorCode = 0;
		TOptional<FVornicReaderEventData> Result;
		// Runs on every progress report (a test can make records cost time here).
		std::function<void(const FVornicReadOperation&)> OnProgress;

		FVornicReadEventDelegates Delegates()
		{
			FVornicReadEventDelegates Out;
			Out.Finished.BindLambda([this](const FVornicReaderEventData& Data) {
				++NumFinished;
				Result = Data;
			});
			Out.Failed.BindLambda([this](const FVornicReadOperation* Operation) {
				++NumFailed;
				ErrorCode = Operation->ErrorCode;
			});
			Out.Progress.BindLambda([this](const FVornicReadOperation* Operation) {
				Percents.Add(Operation->ProgressPercent);
				Steps.Add(Operation->ProgressStep);
				if (OnProgress)
				{
					OnProgress(*Operation);
				}
			});
			return Out;
		}
		bool Ended() const { return NumFinished + NumFailed > 0; }
	};

	// Queues the two tables of a strip of Triangles triangles under the keys, for mesh nodes to draw.
	inline void QueueStripTables(FVornicReaderPackageManager& Manager, const FVornicGUID& PositionKey, const FVornicGUID& IndexKey, int32 Triangles)
	{
		const uint32 Vertices = uint32(Triangles) + 2;
		TSharedPtr<FVornicLoadedData> PositionRecord;
		FVornicPositionTable* Positions = Manager.CreateVornicObject<FVornicPositionTable, FVornicLoadedData>(PositionKey, PositionRecord);
		Positions->Init(Vertices);
		for (uint32 Vertex = 0; Vertex < Vertices; ++Vertex)
		{
			(*Positions)[Vertex] = FVector3f(float(Vertex / 2), float(Vertex % 2), 0.0f);
		}
		Positions->UpdateBounds();
		Manager.FinishLoad(PositionRecord);
		TSharedPtr<FVornicLoadedData> IndexRecord;
		FVornicIndexTable* Indices = Manager.CreateVornicObject<FVornicIndexTable, FVornicLoadedData>(IndexKey, IndexRecord);
		Indices->Init(uint32(Triangles) * 3);
		for (uint32 Triangle = 0; Triangle < uint32(Triangles); ++Triangle)
		{
			(*Indices)[Triangle * 3] = Triangle;
			(*Indices)[Triangle * 3 + 1] = Triangle + 1;
			(*Indices)[Triangle * 3 + 2] = Triangle + 2;
		}
		Manager.FinishLoad(IndexRecord);
	}

	// A mesh node record drawing the tables (not yet finished: the caller completes and queues it).
	inline TSharedPtr<FVornicLoaded3DNodeData> MakeMeshNode(FVornicReaderPackageManager& Manager, const FVornicGUID& Key,
		const FVornicGUID& PositionKey, const FVornicGUID& IndexKey)
	{
		TSharedPtr<FVornicLoaded3DNodeData> Mesh = Manager.CreateActorData<FVornicLoaded3DNodeData>(Key);
		Mesh->PositionTable = Manager.MapReferenceEntity<FVornicPositionTable>(PositionKey);
		Mesh->IndexTable = Manager.MapReferenceEntity<FVornicIndexTable>(IndexKey);
		Mesh->bVisible = true;
		return Mesh;
	}

	class FLoadingWorld
	{
	public:
		FLoadingWorld()
		{
			FScriptedReader::Reset();
			Play = std::make_unique<FPlayWorld>();
			Document = Play->MakeMainDocument();
		}
		~FLoadingWorld() { FScriptedReader::Reset(); }

		UWorld* GetWorld() const { return Play->GetWorld(); }
		AVornicViewerGameState* GameState() const { return Play->GameState; }
		UVornicPackage* Package() const { return Document->GetPackage(); }

		// The reader runs on its thread: waits (in real time) until it has returned.
		static bool WaitForReader(AVornicReaderActor* Reader)
		{
			return VornicTests::PumpUntil([Reader] { return !Reader->ReadThread || !Reader->ReadThread->IsJobRunning(); }, 20.0);
		}
		// Frames until the read ended or the reader actor is gone (at most Seconds of real time: the
		// read runs on its own thread, so under load it may need many more frames than when quiet).
		int32 TickUntilEnded(const FReadReport& Report, TWeakObjectPtr<AVornicReaderActor> Reader, double Seconds = 300.0)
		{
			// The steady clock: the test world's own clock only moves with its frames.
			int32 Frames = 0;
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while ((Reader.IsValid() || !Report.Ended()) && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.001);
				FGameThreadQueue::Drain();
				Play->Tick();
				++Frames;
			}
			return Frames;
		}

		// Reads the scripted reader's records into the document (the main one unless given) and runs
		// frames until the read ended.
		FReadReport ReadScripted(std::function<void(FVornicReaderPackageManager&)> Script, bool bImport = false, AVornicDocumentNode* Into = nullptr)
		{
			FScriptedReader::Script = MoveTemp(Script);
			AVornicDocumentNode* Target = Into ? Into : Document;
			FReadReport Report;
			TWeakObjectPtr<AVornicReaderActor> Reader = Target->GetReaderActor();
			Reader->ReadAsync<FScriptedReader>(TEXT("scripted.vrsim"), Target, bImport, Report.Delegates());
			EXPECT_TRUE(WaitForReader(Reader.Get()));
			TickUntilEnded(Report, Reader);
			return Report;
		}

		// Reads the document into the world through its document node's reader actor, as the viewer
		// opens a scene, and runs frames until the read and the mesh builds have ended (at most
		// Seconds of real time: a bound for a read that never ends, far above what the sample scene
		// takes under a sanitizer on a loaded machine); false when the read did not end in time.
		bool ReadScene(const FString& Path, FReadReport& Report, double Seconds = 300.0)
		{
			FVornicVRPackageManager::Get().MainDocumentPath = Path;
			TWeakObjectPtr<AVornicReaderActor> Reader = Document->GetReaderActor();
			if (!Reader.IsValid())
			{
				return false;
			}
			Reader->ReadAsync<FVornicProtoSimReader>(Path, Document, false, Report.Delegates());
			return VornicTests::RunFramesUntil([&] { return !Reader.IsValid() && Report.Ended(); }, [this] {
				FGameThreadQueue::WaitForWork(0.001);
				Play->Tick();
			}, Seconds);
		}

		std::unique_ptr<FPlayWorld> Play;
		AVornicDocumentNode* Document = nullptr;
	};
}
