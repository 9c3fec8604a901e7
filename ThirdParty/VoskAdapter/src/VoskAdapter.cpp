// The recogniser calls on pocketsphinx: a model is a folder's acoustic model, dictionary and grammar
// or language model; each recogniser is one pocketsphinx decoder whose voice activity detector ends
// the utterances.
#include "vosk_api.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

struct VoskModel
{
	std::string AcousticModel;
	std::string Dictionary;
	std::string Grammar;
	std::string LanguageModel;
	// A decoder made while checking the model, handed to the first recogniser.
	std::atomic<ps_decoder_t*> Spare{nullptr};
};

struct VoskRecognizer
{
	ps_decoder_t* Decoder = nullptr;
	bool bInUtterance = false;
	bool bHeardSpeech = false;
	std::vector<int16> Samples;
	std::string Answer;
	// The answer of the utterance that ended last.
	std::string Result;
};

namespace
{
	namespace fs = std::filesystem;

	// Decoder set-up reads files and touches the library's shared state: one at a time.
	std::mutex& DecoderSetupLock()
	{
		static std::mutex Lock;
		return Lock;
	}

	bool EndsWith(const std::string& Text, const char* Suffix)
	{
		const std::string S(Suffix);
		return Text.size() >= S.size() && Text.compare(Text.size() - S.size(), S.size(), S) == 0;
	}

	// The model's files, chosen in name order so that a folder always gives the same model.
	bool FindModelFiles(const std::string& Folder, VoskModel& Model)
	{
		std::error_code Error;
		if (!fs::is_directory(Folder, Error))
		{
			return false;
		}
		std::vector<fs::path> Entries;
		for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
		{
			Entries.push_back(It->path());
		}
		std::sort(Entries.begin(), Entries.end());
		for (const fs::path& Entry : Entries)
		{
			const std::string Name = Entry.filename().string();
			std::error_code TypeError;
			if (fs::is_directory(Entry, TypeError))
			{
				if (Model.AcousticModel.empty() && fs::is_regular_file(Entry / "mdef", TypeError))
				{
					Model.AcousticModel = Entry.string();
				}
				continue;
			}
			if (Model.Dictionary.empty() && EndsWith(Name, ".dict"))
			{
				Model.Dictionary = Entry.string();
			}
			else if (Model.Grammar.empty() && (EndsWith(Name, ".gram") || EndsWith(Name, ".jsgf")))
			{
				Model.Grammar = Entry.string();
			}
			else if (Model.LanguageModel.empty() && (EndsWith(Name, ".lm.bin") || EndsWith(Name, ".lm") || EndsWith(Name, ".lm.DMP")))
			{
				Model.LanguageModel = Entry.string();
			}
		}
		return !Model.AcousticModel.empty() && !Model.Dictionary.empty() && (!Model.Grammar.empty() || !Model.LanguageModel.empty());
	}

	ps_decoder_t* MakeDecoder(const VoskModel& Model)
	{
		std::lock_guard<std::mutex> Lock(DecoderSetupLock());
		err_set_logfp(nullptr);
		const bool bGrammar = !Model.Grammar.empty();
		cmd_ln_t* Config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", Model.AcousticModel.c_str(), "-dict", Model.Dictionary.c_str(),
			bGrammar ? "-jsgf" : "-lm", bGrammar ? Model.Grammar.c_str() : Model.LanguageModel.c_str(), "-samprate", "16000", nullptr);
		if (!Config)
		{
			return nullptr;
		}
		ps_decoder_t* Decoder = ps_init(Config);
		cmd_ln_free_r(Config);
		return Decoder;
	}

	void AppendJsonString(std::string& Out, const char* Text)
	{
		Out.push_back('"');
		for (const char* P = Text ? Text : ""; *P; ++P)
		{
			const unsigned char C = static_cast<unsigned char>(*P);
			if (C == '"' || C == '\\')
			{
				Out.push_back('\\');
				Out.push_back(static_cast<char>(C));
			}
			else if (C < 0x20)
			{
				static const char Hex[] = "0123456789abcdef";
				Out += "\\u00";
				Out.push_back(Hex[C >> 4]);
				Out.push_back(Hex[C & 15]);
			}
			else
			{
				Out.push_back(static_cast<char>(C));
			}
		}
		Out.push_back('"');
	}

	const char* Answer(VoskRecognizer* Recognizer, const char* Key, const char* Text)
	{
		Recognizer->Answer = "{\n  \"";
		Recognizer->Answer += Key;
		Recognizer->Answer += "\" : ";
		AppendJsonString(Recognizer->Answer, Text);
		Recognizer->Answer += "\n}";
		return Recognizer->Answer.c_str();
	}

	// Ends the utterance in progress and answers with its text.
	const char* EndUtterance(VoskRecognizer* Recognizer)
	{
		const char* Text = "";
		if (Recognizer->bInUtterance)
		{
			ps_end_utt(Recognizer->Decoder);
			Recognizer->bInUtterance = false;
			int32 Score = 0;
			Text = ps_get_hyp(Recognizer->Decoder, &Score);
		}
		Recognizer->bHeardSpeech = false;
		Answer(Recognizer, "text", Text);
		Recognizer->Result = Recognizer->Answer;
		return Recognizer->Result.c_str();
	}
}

extern "C" {

VoskModel* vosk_model_new(const char* model_path)
{
	if (!model_path)
	{
		return nullptr;
	}
	VoskModel* Model = new VoskModel();
	if (!FindModelFiles(model_path, *Model))
	{
		delete Model;
		return nullptr;
	}
	ps_decoder_t* Decoder = MakeDecoder(*Model);
	if (!Decoder)
	{
		delete Model;
		return nullptr;
	}
	Model->Spare.store(Decoder);
	return Model;
}

void vosk_model_free(VoskModel* model)
{
	if (!model)
	{
		return;
	}
	if (ps_decoder_t* Spare = model->Spare.exchange(nullptr))
	{
		ps_free(Spare);
	}
	delete model;
}

VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate)
{
	if (!model || std::fabs(sample_rate - 16000.0f) > 0.5f)
	{
		return nullptr;
	}
	ps_decoder_t* Decoder = model->Spare.exchange(nullptr);
	if (!Decoder)
	{
		Decoder = MakeDecoder(*model);
	}
	if (!Decoder)
	{
		return nullptr;
	}
	VoskRecognizer* Recognizer = new VoskRecognizer();
	Recognizer->Decoder = Decoder;
	return Recognizer;
}

void vosk_recognizer_free(VoskRecognizer* recognizer)
{
	if (!recognizer)
	{
		return;
	}
	if (recognizer->bInUtterance)
	{
		ps_end_utt(recognizer->Decoder);
	}
	ps_free(recognizer->Decoder);
	delete recognizer;
}

int vosk_recognizer_accept_waveform_f(VoskRecognizer* recognizer, const float* data, int length)
{
	if (!recognizer || length < 0 || (length > 0 && !data))
	{
		return -1;
	}
	if (length == 0)
	{
		return 0;
	}
	recognizer->Samples.resize(static_cast<size_t>(length));
	for (int I = 0; I < length; ++I)
	{
		const float V = std::max(-32768.0f, std::min(32767.0f, data[I]));
		recognizer->Samples[static_cast<size_t>(I)] = static_cast<int16>(std::lrint(V));
	}
	if (!recognizer->bInUtterance)
	{
		if (ps_start_utt(recognizer->Decoder) < 0)
		{
			return -1;
		}
		recognizer->bInUtterance = true;
		recognizer->bHeardSpeech = false;
	}
	if (ps_process_raw(recognizer->Decoder, recognizer->Samples.data(), recognizer->Samples.size(), FALSE, FALSE) < 0)
	{
		return -1;
	}
	const bool bInSpeech = ps_get_in_speech(recognizer->Decoder) != 0;
	if (bInSpeech)
	{
		recognizer->bHeardSpeech = true;
		return 0;
	}
	if (recognizer->bHeardSpeech)
	{
		// Silence after speech: the utterance ends; its answer waits for vosk_recognizer_result.
		EndUtterance(recognizer);
		return 1;
	}
	return 0;
}

const char* vosk_recognizer_result(VoskRecognizer* recognizer)
{
	if (!recognizer)
	{
		return nullptr;
	}
	if (recognizer->bInUtterance)
	{
		return EndUtterance(recognizer);
	}
	if (recognizer->Result.empty())
	{
		return Answer(recognizer, "text", "");
	}
	return recognizer->Result.c_str();
}

const char* vosk_recognizer_partial_result(VoskRecognizer* recognizer)
{
	if (!recognizer)
	{
		return nullptr;
	}
	const char* Text = "";
	if (recognizer->bInUtterance)
	{
		int32 Score = 0;
		Text = ps_get_hyp(recognizer->Decoder, &Score);
	}
	return Answer(recognizer, "partial", Text);
}

const char* vosk_recognizer_final_result(VoskRecognizer* recognizer)
{
	if (!recognizer)
	{
		return nullptr;
	}
	return EndUtterance(recognizer);
}

}
