// Test material of the recognition tests: model folders made of Debian's US English pocketsphinx
// model (with a grammar of commands, or with the general language model) and speech made by
// espeak-ng, converted by sox.
#pragma once

#include "CoreMinimal.h"

#include <string>
#include <vector>

namespace VavuveRoVedeTests
{
	// Whether the model and the tools are installed.
	bool HaveSpeechTools();

	// A fresh folder under the system's temporary folder, removed by the destructor.
	class FTempFolder
	{
	public:
		FTempFolder();
		~FTempFolder();
		FTempFolder(const FTempFolder&) = delete;
		FTempFolder& operator=(const FTempFolder&) = delete;
		const std::string& Path() const { return Folder; }

	private:
		std::string Folder;
	};

	// A model folder in Parent/Name: the acoustic model and dictionary, with a grammar of the
	// commands when there are any, else the general language model. Returns its path.
	FString MakeModelFolder(const std::string& Parent, const std::string& Name, const std::vector<std::string>& Commands);

	// The text spoken by espeak-ng with the voice (for example "en-us", "en-us+m3"), as 32-bit float
	// samples at the rate with the channels interleaved, after LeadSeconds and followed by
	// TailSeconds of silence; faint noise (amplitude NoiseLevel) is mixed in when it is above 0.
	std::vector<float> Speak(const std::string& Text, const std::string& Voice, int SampleRate, int Channels, double LeadSeconds = 0.3,
		double TailSeconds = 1.0, double NoiseLevel = 0.0);
	// The same audio written as a WAV file (for a virtual microphone).
	bool SpeakToWav(const std::string& Text, const std::string& Voice, const std::string& WavPath, int SampleRate, int Channels, double NoiseLevel = 0.0);
}
