// A local stand-in of the OpenAI-compatible AI service: HTTPS and secure WebSockets on 127.0.0.1
// (free port) with a certificate of a test certificate authority made at start (its PEM file is
// CaFile()). It serves
//   POST /v1/chat/completions      the scripted answer, else "You said: <last user message>"
//   POST /v1/audio/transcriptions  the multipart form's WAV file transcribed by pocketsphinx with the
//                                  model folder given to SetSpeechModel (else an empty text)
//   POST /v1/audio/speech          the "input" spoken by espeak-ng as 16-bit PCM at 24 kHz mono,
//                                  streamed in chunks
//   GET  /v1/models                a model list
//   /v1/realtime                   the realtime socket: a committed audio buffer is answered with
//                                  its transcript (scripted, else transcribed), a response request
//                                  with the answer's audio (scripted PCM, else espeak-ng), its text
//                                  in two deltas and a completed response.done
// Every request is recorded. A key set with RequireKey must come as "Bearer <key>", else 401.
// Plain C++, so that tests of any module can use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WebServiceStandIn.h"

namespace VornicTest
{
	// A request as it arrived: method, target, body and headers.
	using FOpenAiRequest = FWebServiceRequest;

	class FOpenAiStandIn
	{
	public:
		FOpenAiStandIn();
		~FOpenAiStandIn();
		FOpenAiStandIn(const FOpenAiStandIn&) = delete;
		FOpenAiStandIn& operator=(const FOpenAiStandIn&) = delete;

		uint16_t Port() const;
		// "127.0.0.1:<port>": the value of the viewer's OpenAiApiHost setting.
		std::string Host() const;
		// "https://127.0.0.1:<port>"
		std::string Origin() const;
		// The test certificate authority's certificate (PEM), to be trusted by the client.
		std::string CaFile() const;

		// The answer for one method and path (query ignored); replaces the built-in one.
		void SetAnswer(const std::string& Method, const std::string& Path, int Status, const std::string& Body);
		// The answer for one method and path is a 200 whose body goes on until the client stops.
		void SetEndlessAnswer(const std::string& Method, const std::string& Path);
		void ClearAnswers();
		// Requests without "Authorization: Bearer <Key>" are answered 401 (empty: any key).
		void RequireKey(const std::string& Key);
		// The pocketsphinx model folder of the transcriptions (empty: no transcription).
		void SetSpeechModel(const std::string& ModelFolder);
		// Transcribes with Debian's US English model and its general language model (false when the
		// model is not installed).
		bool UseGeneralSpeechModel();

		std::vector<FOpenAiRequest> Requests() const;
		// The latest request whose target starts with the path (empty when none).
		FOpenAiRequest LastRequest(const std::string& Path) const;
		void ClearRequests();

		// Scripted realtime answers; with a speech model set, an empty Transcript or Pcm falls back
		// to pocketsphinx and espeak-ng.
		void SetRealtimeAnswer(const std::string& Transcript, const std::string& Text, const std::string& Pcm);
		// The next response request is answered by dropping the connection.
		void DropRealtimeOnNextResponse();
		std::vector<std::string> RealtimeEvents() const;

		// The text pocketsphinx hears in 16-bit mono PCM at the rate, with this model folder.
		static std::string Transcribe(const std::string& ModelFolder, const int16_t* Samples, size_t Count, int SampleRate);
		// The text spoken by espeak-ng as 16-bit PCM at 24 kHz mono (empty when it cannot run).
		static std::string Speak(const std::string& Text, const std::string& Voice = "en-us");

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
