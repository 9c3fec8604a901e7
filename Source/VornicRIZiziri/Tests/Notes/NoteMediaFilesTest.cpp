// The files a note's media travel in: voice clips in a WAV container (real files made by sox, and
// hand-made damaged ones) and the strokes file, written and read back.
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"

#include "Misc/FileHelper.h"
#include "Tests/ScratchFolder.h"
#include "Tools/VornicNote.h"
#include "UObject/UObjectGlobals.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
	using FNotes = UVornicSceneUINotesController;

	std::string RunText(const std::string& Command)
	{
		std::string Out;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			char Buffer[512];
			size_t Got = 0;
			while ((Got = fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				Out.append(Buffer, Got);
			}
			pclose(Pipe);
		}
		return Out;
	}

	TArray<uint8> ReadBytes(const std::string& Path)
	{
		TArray<uint8> Bytes;
		FFileHelper::LoadFileToArray(Bytes, *FString(UTF8_TO_TCHAR(Path.c_str())));
		return Bytes;
	}

	void WriteBytes(const std::string& Path, const TArray<uint8>& Bytes)
	{
		FFileHelper::SaveArrayToFile(Bytes, *FString(UTF8_TO_TCHAR(Path.c_str())));
	}

	// A hand-made RIFF file from its chunks.
	TArray<uint8> Riff(std::initializer_list<std::pair<const char*, TArray<uint8>>> Chunks, const uint32* SizeOverride = nullptr)
	{
		TArray<uint8> Out;
		const auto Put32 = [&Out](uint32 V) {
			for (int I = 0; I < 4; ++I)
			{
				Out.Add(uint8(V >> (8 * I)));
			}
		};
		Out.Append(reinterpret_cast<const uint8*>("RIFF"), 4);
		Put32(0);
		Out.Append(reinterpret_cast<const uint8*>("WAVE"), 4);
		for (const auto& [Id, Data] : Chunks)
		{
			Out.Append(reinterpret_cast<const uint8*>(Id), 4);
			Put32(SizeOverride && std::strcmp(Id, "LIST") == 0 ? *SizeOverride : uint32(Data.Num()));
			Out.Append(Data);
			if (Data.Num() % 2 == 1 && !SizeOverride)
			{
				Out.Add(0);
			}
		}
		return Out;
	}

	TArray<uint8> Format(uint16 Tag, uint16 Bits)
	{
		TArray<uint8> F;
		F.SetNumZeroed(16);
		F[0] = uint8(Tag);
		F[2] = 1;
		F[4] = 0x80;
		F[5] = 0x3e;
		F[14] = uint8(Bits);
		return F;
	}
}

class NoteMediaFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Folder.IsValid());
		ASSERT_EQ(std::system("command -v sox >/dev/null && command -v soxi >/dev/null"), 0) << "sox makes the test's sound files";
	}

	// A file made by sox from a short tone with the given output options.
	TArray<uint8> Sox(const std::string& Name, const std::string& Options)
	{
		const std::string Path = Folder.Path(Name);
		const std::string Command = "sox -n " + Options + " '" + Path + "' synth 0.05 sine 440 2>/dev/null";
		EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
		return ReadBytes(Path);
	}

	VornicTests::FScratchFolder Folder{"vornic-note-media"};
};

TEST_F(NoteMediaFiles, VoiceClipsTravelAsSixteenBitPcmWav)
{
	// A 16-bit PCM file travels whole: it is uploaded as it is and read back as it is.
	const TArray<uint8> Pcm16 = Sox("pcm16.wav", "-r 16000 -c 1 -b 16 -e signed-integer");
	ASSERT_GT(Pcm16.Num(), 44);
	EXPECT_TRUE(FNotes::IsPcm16Wav(Pcm16));
	EXPECT_EQ(FNotes::WavFromPcm(TArray64<uint8>(Pcm16.GetData(), Pcm16.Num())), Pcm16);

	// Raw sound gets the 44-byte 16 kHz mono 16-bit header, which soxi reads back.
	const TArray64<uint8> Raw = {1, 2, 3, 4, 5, 6};
	const TArray<uint8> Wrapped = FNotes::WavFromPcm(Raw);
	ASSERT_EQ(Wrapped.Num(), 50);
	EXPECT_EQ(Wrapped[4], 42);
	EXPECT_EQ(Wrapped[40], 6);
	EXPECT_EQ(std::memcmp(Wrapped.GetData() + 44, Raw.GetData(), 6), 0);
	WriteBytes(Folder.Path("wrapped.wav"), Wrapped);
	for (const auto& [Option, Expected] : {std::pair<const char*, const char*>{"-r", "16000\n"}, {"-c", "1\n"}, {"-b", "16\n"}})
	{
		EXPECT_EQ(RunText(std::string("soxi ") + Option + " '" + Folder.Path("wrapped.wav") + "' 2>/dev/null"), Expected) << Option;
	}
	TArray64<uint8> Back;
	ASSERT_TRUE(FNotes::PcmFromWav(Wrapped, Back));
	EXPECT_EQ(Back, Raw);
	EXPECT_TRUE(FNotes::WavFromPcm({}).IsEmpty());

	struct FCase
	{
		const char* Name;
		TArray<uint8> Bytes;
		bool bAccepted;
		int64 DataBytes;
	};
	const TArray<uint8> Stereo = Sox("stereo.wav", "-r 44100 -c 2 -b 16 -e signed-integer");
	// A LIST chunk of odd size between the format and the data, followed by its pad byte.
	TArray<uint8> Commented = Pcm16;
	ASSERT_EQ(std::memcmp(Commented.GetData() + 36, "data", 4), 0);
	const uint8 List[] = {'L', 'I', 'S', 'T', 7, 0, 0, 0, 'I', 'N', 'F', 'O', 'a', 'b', 'c', 0};
	Commented.Insert(List, sizeof(List), 36);
	TArray<uint8> Truncated = Pcm16;
	Truncated.SetNum(Pcm16.Num() - 100);
	const uint32 Huge = 0xFFFFFFF0u;
	// After the LIST chunk at 36 this size would bring a 32-bit offset back to the format chunk at 12.
	const uint32 Wrapping = 0xFFFFFFE0u;
	const TArray<uint8> Tiny = {1, 2};
	const FCase Cases[] = {
		{"16-bit mono", Pcm16, true, Pcm16.Num() - 44},
		{"44.1 kHz stereo 16-bit", Stereo, true, 2205 * 4},
		{"odd LIST chunk before the data", Commented, true, Pcm16.Num() - 44},
		{"8-bit", Sox("u8.wav", "-r 16000 -c 1 -b 8 -e unsigned-integer"), false, 0},
		{"floating point", Sox("float.wav", "-r 16000 -c 1 -b 32 -e floating-point"), false, 0},
		{"truncated data", Truncated, true, Pcm16.Num() - 44 - 100},
		{"a chunk claiming 0xFFFFFFF0 bytes", Riff({{"fmt ", Format(1, 16)}, {"LIST", {1, 2, 3}}, {"data", Tiny}}, &Huge), false, 0},
		{"a chunk whose size wraps a 32-bit offset", Riff({{"fmt ", Format(1, 16)}, {"LIST", {1, 2, 3}}, {"data", Tiny}}, &Wrapping), false, 0},
		{"a data chunk claiming 0xFFFFFFF0 bytes", [&] {
			 TArray<uint8> W = Riff({{"fmt ", Format(1, 16)}, {"data", {9, 9, 9, 9}}});
			 W[W.Num() - 8] = 0xF0;
			 W[W.Num() - 7] = W[W.Num() - 6] = W[W.Num() - 5] = 0xFF;
			 return W;
		 }(), true, 4},
		{"no format before the data", Riff({{"data", Tiny}}), false, 0},
		{"a format chunk cut short", Riff({{"fmt ", {1, 0, 1, 0}}, {"data", Tiny}}), false, 0},
		{"an empty data chunk", Riff({{"fmt ", Format(1, 16)}, {"data", {}}}), false, 0},
		{"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0, 0, 0, 0, 0}, false, 0},
		{"eleven bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, false, 0},
	};
	for (const FCase& Case : Cases)
	{
		TArray64<uint8> Data = {7};
		EXPECT_EQ(FNotes::PcmFromWav(Case.Bytes, Data), Case.bAccepted) << Case.Name;
		EXPECT_EQ(Data.Num(), Case.DataBytes) << Case.Name;
		EXPECT_EQ(FNotes::IsPcm16Wav(Case.Bytes), Case.bAccepted) << Case.Name;
	}
}

TEST_F(NoteMediaFiles, TheStrokesFileKeepsItsKeysAndStrokesInOrderBothWays)
{
	UVornicNote* Note = NewObject<UVornicNote>();
	Note->Id = TEXT("0f0e0d0c-0b0a-4908-8706-050403020100");
	const auto Stroke = [Note](TArray<FVector> Points) {
		UStroke* Made = NewObject<UStroke>(Note);
		Made->Points = MoveTemp(Points);
		return Made;
	};
	Note->Strokes = {Stroke({FVector(1.5, -2, 3), FVector(0.1, 1e10, -0.0)}), Stroke({FVector(9, 9, 9)}), nullptr,
		Stroke({FVector(4, 5, 6), FVector(7, 8, 9), FVector(10, 11, 12)})};
	const TArray<uint8> File = FNotes::StrokesJsonOf(Note);
	WriteBytes(Folder.Path("strokes.json"), File);
	const std::string Path = Folder.Path("strokes.json");
	EXPECT_EQ(RunText("jq -c 'keys_unsorted' '" + Path + "'"), "[\"v\",\"eid\",\"space\",\"units\",\"strokes\"]\n");
	EXPECT_EQ(RunText("jq -c '[.v,.eid,.space,.units]' '" + Path + "'"), "[1,\"0f0e0d0c-0b0a-4908-8706-050403020100\",\"world\",\"cm\"]\n");
	EXPECT_EQ(RunText("jq -c '[.strokes[].points | length]' '" + Path + "'"), "[2,3]\n") << "strokes of fewer than two points are left out";
	EXPECT_EQ(File.Find(uint8(' ')), INDEX_NONE) << "written without whitespace";

	UVornicNote* Back = NewObject<UVornicNote>();
	FNotes::StrokesFromJson(File, Back);
	ASSERT_EQ(Back->Strokes.Num(), 2);
	EXPECT_EQ(Back->Strokes[0]->Points, Note->Strokes[0]->Points) << "double precision both ways";
	EXPECT_EQ(Back->Strokes[1]->Points, Note->Strokes[3]->Points);

	// Points of only two numbers are skipped, further numbers ignored; a stroke left with one point
	// is dropped. Files that do not read change nothing.
	const auto Read = [](const char* Text, UVornicNote* Into) {
		FNotes::StrokesFromJson(TArray<uint8>(reinterpret_cast<const uint8*>(Text), int32(std::strlen(Text))), Into);
	};
	Read("{\"strokes\":[{\"points\":[[1,2],[1,2,3,4],[4,5,6]]},{\"points\":[[1,2,3],[1,2]]},{\"nopoints\":1},7]}", Back);
	ASSERT_EQ(Back->Strokes.Num(), 1);
	EXPECT_EQ(Back->Strokes[0]->Points, (TArray<FVector>{FVector(1, 2, 3), FVector(4, 5, 6)}));
	for (const char* Bad : {"{\"strokes\":[", "[1,2]", "{\"v\":1}", ""})
	{
		Read(Bad, Back);
		EXPECT_EQ(Back->Strokes.Num(), 1) << Bad;
	}
	Read("{\"strokes\":[]}", Back);
	EXPECT_TRUE(Back->Strokes.IsEmpty());

	// A drawing of a million points is more than a note may hold: it stays empty.
	std::string Big = "{\"strokes\":[{\"points\":[";
	for (int32 I = 0; I < 1000000; ++I)
	{
		Big += I ? ",[1,2,3]" : "[1,2,3]";
	}
	Big += "]}]}";
	Back->Strokes = {Stroke({FVector(1), FVector(2)})};
	Read(Big.c_str(), Back);
	EXPECT_TRUE(Back->Strokes.IsEmpty());
}
