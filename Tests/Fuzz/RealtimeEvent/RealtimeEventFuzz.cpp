// Events of the AI service's realtime API as a realtime session takes them off its socket: each line
// of the input is one text message, handed to the session's handler of socket messages as the
// socket hands it over; the reports it posts to the game thread then run, to listeners that read
// all they carry. A session of its own for each input, with a speech under way.
#include "AI/VornicOpenAiRealtimeSession.h"

#include "Async/TaskGraphInterfaces.h"
#include "FuzzFiles.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Lines of one input beyond this are left out, so that one input stays quick.
constexpr int32 MaxEvents = 32;

FTestWorld* Engine = nullptr;

// What the listeners read, so that nothing they are handed goes unread.
volatile size_t GSeen = 0;

void See(size_t Amount)
{
	GSeen = GSeen + Amount;
}

UVornicOpenAiRealtimeSession* NewSession()
{
	UVornicOpenAiRealtimeSession* Session = NewObject<UVornicOpenAiRealtimeSession>(GetTransientPackage());
	Session->ActiveSpeechId = 12;
	Session->OnAudioChunk.AddLambda([](const TArray<uint8>& Pcm) { See(size_t(Pcm.Num())); });
	Session->OnAudioFinished.AddLambda([](bool, const FString& Message) { See(size_t(Message.Len())); });
	Session->OnResponseText.AddLambda([](const FString& Text) { See(size_t(Text.Len())); });
	Session->OnUserTranscript.AddLambda([](FString Transcript, int64 SpeechId) { See(size_t(Transcript.Len()) + size_t(SpeechId)); });
	Session->OnError.AddLambda([](const FString& Error) { See(size_t(Error.Len())); });
	return Session;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	Engine = new FTestWorld();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	UVornicOpenAiRealtimeSession* Session = NewSession();
	VornicFuzz::ForEachLine(Data, Size, MaxEvents, [Session](std::string_view Line) {
		// Made into text as the socket makes a whole text message.
		Session->OnWsMessage(FString(Line));
		FGameThreadQueue::Drain();
	});
	Session->MarkAsGarbage();
	CollectGarbage();
	return 0;
}
