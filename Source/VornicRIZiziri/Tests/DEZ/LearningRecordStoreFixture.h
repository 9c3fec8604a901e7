// The learning record store for tests: the xapi-statements service in a process of its own on
// 127.0.0.1 (in memory), the xapi-validation library run over statements, the published xAPI example
// statements, and a recorder of log lines.
#pragma once

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HAL/PlatformProcess.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/LogLines.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace VornicRecordStoreTests
{
	inline std::string Utf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	inline const FString FixtureDir = FString(UTF8_TO_TCHAR(VORNIC_SOURCE_DIR)) + TEXT("/Tests/Fixtures/LearningRecordStore");

	// The store in a process of its own; it prints "PORT <n>" once it listens.
	class FRecordStore
	{
	public:
		FRecordStore()
		{
			if (!std::filesystem::exists(Utf8(FixtureDir + TEXT("/node_modules/xapi-statements"))))
			{
				Problem = "the store's packages are missing: run scripts/install-deps";
				return;
			}
			FPlatformProcess::CreatePipe(ReadPipe, WritePipe);
			Process = FPlatformProcess::CreateProc(TEXT("node"), TEXT("store.js"), false, true, true, nullptr, 0, *FixtureDir, WritePipe);
			if (!Process.IsValid())
			{
				Problem = "node could not be started";
				return;
			}
			FString Output;
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
			while (Port == 0 && std::chrono::steady_clock::now() < Deadline && FPlatformProcess::IsProcRunning(Process))
			{
				Output += FPlatformProcess::ReadPipe(ReadPipe);
				int32 At = Output.Find(TEXT("PORT "));
				if (At != INDEX_NONE && Output.Find(TEXT("\n"), ESearchCase::CaseSensitive, ESearchDir::FromStart, At) != INDEX_NONE)
				{
					Port = FCString::Atoi(*Output.Mid(At + 5));
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
			if (Port == 0)
			{
				Problem = "the store did not start: " + Utf8(Output);
			}
		}

		~FRecordStore()
		{
			if (Process.IsValid())
			{
				FPlatformProcess::TerminateProc(Process, true);
				FPlatformProcess::WaitForProc(Process);
				FPlatformProcess::CloseProc(Process);
			}
			if (ReadPipe || WritePipe)
			{
				FPlatformProcess::ClosePipe(ReadPipe, WritePipe);
			}
		}

		FString Url(const TCHAR* Path) const { return FString::Printf(TEXT("http://127.0.0.1:%d%s"), Port, Path); }

		std::string Problem;
		int32 Port = 0;

	private:
		FProcHandle Process;
		void* ReadPipe = nullptr;
		void* WritePipe = nullptr;
	};

	using FLogLines = VornicTests::FLogLines;

	// The published xAPI examples kept in the source tree with their licence.
	inline FString ExamplesDir()
	{
		const std::filesystem::path Dir = std::filesystem::path(VORNIC_SOURCE_DIR) / "Tests" / "Fixtures" / "Corpora" / "xapi";
		return FString(UTF8_TO_TCHAR(Dir.c_str())) + TEXT("/");
	}

	inline TSharedPtr<FJsonObject> Parse(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Object);
		return Object;
	}

	inline TSet<FString> Keys(const TSharedPtr<FJsonObject>& Object)
	{
		TSet<FString> Result;
		if (Object)
		{
			for (const auto& Entry : Object->Values)
			{
				Result.Add(Entry.Key);
			}
		}
		return Result;
	}

	// Runs the validator over statements; its exit code and output.
	inline int32 Validate(const TArray<TSharedPtr<FJsonValue>>& Statements, FString& Output)
	{
		FString Text;
		const TSharedRef<TJsonWriter<TCHAR>> Writer = TJsonWriterFactory<TCHAR>::Create(&Text);
		FJsonSerializer::Serialize(Statements, Writer);
		const FString File = FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().c_str())) + FString::Printf(TEXT("/vornic-statements-%d.json"), FPlatformProcess::GetCurrentProcessId());
		// The validator reads its input as UTF-8.
		if (!FFileHelper::SaveStringToFile(Text, *File, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
		{
			Output = TEXT("the statements could not be written for the validator");
			return -1;
		}
		int32 Code = -1;
		FString Err;
		FPlatformProcess::ExecProcess(TEXT("node"), *(TEXT("validate.js \"") + File + TEXT("\"")), &Code, &Output, &Err, *FixtureDir);
		Output += Err;
		std::filesystem::remove(Utf8(File));
		return Code;
	}
}
