/*
 * Makes speech samples and model folders for the tests by running espeak-ng and sox through the
 * shell and by linking installed model files. Speak writes raw floats into a temporary folder,
 * reads them back and adds noise; SpeakToWav passes that result through sox again. Failed speech
 * comes back as an empty vector or false, but MakeModelFolder returns its path regardless, so
 * HaveSpeechTools is the check to make first.
 */
#include "SpeechTestAudio.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace VavuveRoVedeTests
{
	namespace
	{
		namespace fs = std::filesystem;
		const char* const ModelRoot = "/usr/share/pocketsphinx/model/en-us";

		// Single-quoted for the shell (the texts are the tests' own).
		std::string Quote(const std::string& Text)
		{
			std::string Out = "'";
			for (const char C : Text)
			{
				// A single quote cannot be escaped inside single quotes, so it closes the string,
				// adds an escaped quote and reopens it: it's becomes 'it'\''s'.
				Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
			}
			return Out + "'";
		}

		std::string SoxChain(const std::string& Text, const std::string& Voice, int SampleRate, int Channels, double Lead, double Tail, const std::string& Output)
		{
			std::ostringstream Command;
			// The classic locale keeps 0.3 and 16000 free of decimal commas and digit grouping,
			// which sox would misread.
			Command.imbue(std::locale::classic());
			Command << "espeak-ng -v " << Quote(Voice) << " --stdout " << Quote(Text) << " 2>/dev/null | sox -q -t wav - -t raw -e floating-point -b 32 "
					<< Output << " rate " << SampleRate << " channels " << Channels << " pad " << Lead << " " << Tail;
			return Command.str();
		}

		std::vector<float> ReadFloats(const std::string& Path)
		{
			std::ifstream In(Path, std::ios::binary);
			std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
			// The division drops an incomplete last sample: 10 bytes give 2 floats. A file that
			// cannot be opened gives none.
			std::vector<float> Samples(Bytes.size() / sizeof(float));
			if (!Samples.empty())
			{
				std::copy(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Samples.size() * sizeof(float)), reinterpret_cast<char*>(Samples.data()));
			}
			return Samples;
		}
	}

	bool HaveSpeechTools()
	{
		std::error_code Error;
		return fs::is_regular_file(fs::path(ModelRoot) / "en-us" / "mdef", Error) && std::system("command -v espeak-ng >/dev/null && command -v sox >/dev/null") == 0;
	}

	FTempFolder::FTempFolder()
	{
		std::string Pattern = (fs::temp_directory_path() / "vornic-speech-test-XXXXXX").string();
		// mkdtemp fills in the X's in place and creates the folder; on failure Folder stays empty
		// and the destructor removes nothing.
		if (const char* Made = mkdtemp(Pattern.data()))
		{
			Folder = Made;
		}
	}

	FTempFolder::~FTempFolder()
	{
		std::error_code Ignored;
		if (!Folder.empty())
		{
			fs::remove_all(Folder, Ignored);
		}
	}

	FString MakeModelFolder(const std::string& Parent, const std::string& Name, const std::vector<std::string>& Commands)
	{
		const fs::path Folder = fs::path(Parent) / Name;
		std::error_code Error;
		fs::create_directories(Folder, Error);
		// Links instead of copies: removing the temporary folder later deletes the links and
		// leaves the installed model alone.
		fs::create_directory_symlink(fs::path(ModelRoot) / "en-us", Folder / "acoustic", Error);
		fs::create_symlink(fs::path(ModelRoot) / "cmudict-en-us.dict", Folder / "words.dict", Error);
		if (Commands.empty())
		{
			fs::create_symlink(fs::path(ModelRoot) / "en-us.lm.bin", Folder / "general.lm.bin", Error);
		}
		else
		{
			std::ofstream Grammar(Folder / "commands.gram");
			Grammar << "#JSGF V1.0;\ngrammar commands;\npublic <command> = ";
			for (size_t I = 0; I < Commands.size(); ++I)
			{
				// The commands "go left" and "stop" give: public <command> = go left | stop;
				Grammar << (I ? " | " : "") << Commands[I];
			}
			Grammar << ";\n";
		}
		return FString(UTF8_TO_TCHAR(Folder.string().c_str()));
	}

	std::vector<float> Speak(const std::string& Text, const std::string& Voice, int SampleRate, int Channels, double LeadSeconds, double TailSeconds,
		double NoiseLevel)
	{
		const FTempFolder Temp;
		const std::string Raw = Temp.Path() + "/speech.f32";
		if (std::system(SoxChain(Text, Voice, SampleRate, Channels, LeadSeconds, TailSeconds, Raw).c_str()) != 0)
		{
			return {};
		}
		std::vector<float> Samples = ReadFloats(Raw);
		// Faint uniform noise from a fixed seed.
		uint32_t Seed = 12345;
		for (float& Sample : Samples)
		{
			Seed = Seed * 1664525u + 1013904223u;
			// Seed >> 8 lies in 0..16777215, so the bracket runs from -1 to just below 1; a
			// NoiseLevel of 0 leaves the sample unchanged.
			Sample += static_cast<float>(NoiseLevel * ((Seed >> 8) / 8388608.0 - 1.0));
		}
		return Samples;
	}

	bool SpeakToWav(const std::string& Text, const std::string& Voice, const std::string& WavPath, int SampleRate, int Channels, double NoiseLevel)
	{
		const std::vector<float> Samples = Speak(Text, Voice, SampleRate, Channels, 0.3, 1.0, NoiseLevel);
		if (Samples.empty())
		{
			return false;
		}
		const FTempFolder Temp;
		const std::string Raw = Temp.Path() + "/speech.f32";
		{
			// The inner block closes the stream, so all samples are written out before sox opens
			// the file.
			std::ofstream Out(Raw, std::ios::binary);
			Out.write(reinterpret_cast<const char*>(Samples.data()), static_cast<std::streamsize>(Samples.size() * sizeof(float)));
		}
		std::ostringstream Command;
		Command.imbue(std::locale::classic());
		Command << "sox -q -t raw -e floating-point -b 32 -r " << SampleRate << " -c " << Channels << " " << Raw << " -b 16 " << Quote(WavPath);
		return std::system(Command.str().c_str()) == 0;
	}
}
