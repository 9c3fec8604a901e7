/*
 * Decides which model names and which host the agent's OpenAI requests use, and turns a failed
 * chat request into a short message. The model choices share one order: a console override wins,
 * then the legacy switch, then the current or scene value. The chat model also passes a check for
 * retired names. The service URLs and that check both rest on the configured host, so changing it
 * moves them together. The console printout runs the same resolvers with fixed inputs.
 */
#include "AI/VornicAiModels.h"
#include "Misc/ConfigCacheIni.h"

#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAiModels, Log, All);

const TCHAR* const VornicAi::DefaultChatModel = TEXT("gpt-6-luna");
const TCHAR* const VornicAi::RetiringChatModel = TEXT("gpt-4.1");

namespace
{
	const FColor NoticeColour(243, 156, 18);

	TAutoConsoleVariable<bool> CVarLegacyModels(TEXT("vornic.ai.LegacyModels"), false,
		TEXT("1 runs the whole AI stack on the retiring OpenAI models (gpt-4.1, whisper-1, tts-1, gpt-4o-mini-transcribe); 0 runs the current "
			 "ones. A per-model vornic.ai.* override still wins over this."));
	TAutoConsoleVariable<FString> CVarChatModel(TEXT("vornic.ai.ChatModel"), FString(),
		TEXT("OpenAI chat model override. Empty follows vornic.ai.LegacyModels. Takes effect on the next message."));
	TAutoConsoleVariable<FString> CVarReasoningEffort(TEXT("vornic.ai.ReasoningEffort"), FString(),
		TEXT("reasoning_effort override: none, low, medium or high. none keeps the voice turnaround short. Never sent to gpt-3*/gpt-4*. Empty "
			 "follows vornic.ai.LegacyModels."));
	TAutoConsoleVariable<FString> CVarSttModel(TEXT("vornic.ai.SttModel"), FString(),
		TEXT("Speech-to-text model override for /v1/audio/transcriptions. Empty follows vornic.ai.LegacyModels. Takes effect on the next "
			 "transcription."));
	TAutoConsoleVariable<FString> CVarSpeechModel(TEXT("vornic.ai.SpeechModel"), FString(),
		TEXT("Text-to-speech model override. gpt-realtime-* speaks over the realtime socket, tts-1 / tts-1-hd / gpt-4o-mini-tts over "
			 "/v1/audio/speech. Empty follows vornic.ai.LegacyModels. Takes effect on the next spoken line."));
	TAutoConsoleVariable<FString> CVarRealtimeTranscribeModel(TEXT("vornic.ai.RealtimeTranscribeModel"), FString(),
		TEXT("Input transcription model for a realtime session. An unsupported value fails the whole session.update. Empty follows "
			 "vornic.ai.LegacyModels. Reconnect to apply."));
	TAutoConsoleVariable<bool> CVarGuardRetiredModels(TEXT("vornic.ai.GuardRetiredModels"), true,
		TEXT("1 replaces a chat model OpenAI has retired with the shipped default instead of sending it. 0 sends whatever the scene asked "
			 "for and lets the request fail."));

	bool LegacyOn() { return CVarLegacyModels.GetValueOnAnyThread(); }

	FString Trimmed(const TAutoConsoleVariable<FString>& Variable) { return Variable.GetValueOnAnyThread().TrimStartAndEnd(); }

	// An override of blanks only counts as not set. A set override beats the legacy switch in both
	// of its positions.
	FString Resolve(const TAutoConsoleVariable<FString>& Override, const FString& Current, const FString& Legacy)
	{
		const FString Value = Trimmed(Override);
		if (!Value.IsEmpty())
		{
			return Value;
		}
		return LegacyOn() ? Legacy : Current;
	}

	void Notice(int32 Key, const FString& Text)
	{
		if (GEngine)
		{
			// A message with the same key replaces the one on screen, so a notice raised for every
			// request does not pile up.
			GEngine->AddOnScreenDebugMessage(uint64(Key), 20.f, NoticeColour, Text);
		}
	}

	void PrintActiveModels()
	{
		const TArray<FString> Lines = VornicAi::ActiveModelLines();
		for (int32 I = 0; I < Lines.Num(); ++I)
		{
			UE_LOG(LogVornicAiModels, Log, TEXT("%s"), *Lines[I]);
			if (GEngine)
			{
				const FColor Colour = I > 0 ? FColor::White : (LegacyOn() ? NoticeColour : FColor::Green);
				GEngine->AddOnScreenDebugMessage(uint64(9700 + Lines.Num() - 1 - I), 20.f, Colour, Lines[I]);
			}
		}
	}

	FAutoConsoleCommand CmdShowModels(TEXT("vornic.ai.ShowModels"),
		TEXT("Prints the AI model each part of the agent would use right now, on the screen and in the log."),
		FConsoleCommandDelegate::CreateStatic(&PrintActiveModels));
}

// Reads the setting anew at each call and falls back to the official host when it is absent, blank
// or malformed.
FString VornicAi::OpenAiApiHost()
{
	// A host name or address with an optional port, nothing else: the setting names where the
	// agent's requests and keys go, so a value with a scheme, a path or a user part is refused.
	static const TCHAR* const Official = TEXT("api.openai.com");
	FString Host;
	if (!GConfig || !GConfig->GetString(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("OpenAiApiHost"), Host, GGameIni))
	{
		return Official;
	}
	Host.TrimStartAndEndInline();
	if (Host.IsEmpty())
	{
		return Official;
	}
	FString Name = Host;
	FString Port;
	const bool bBracketed = Host.StartsWith(TEXT("["));
	// In "[::1]:8080" the "]:" is found at 4, so the colon is at 5 and the port is "8080". Without
	// a match, -1 + 1 gives 0, which means no port. Other hosts split at their last colon.
	const int32 Colon = bBracketed ? Host.Find(TEXT("]:")) + 1 : Host.Find(TEXT(":"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	if (Colon > 0)
	{
		Name = Host.Left(Colon);
		Port = Host.RightChop(Colon + 1);
	}
	// A colon must be followed by a port, so "host:" is refused. A value that starts with its only
	// colon is not split at all and fails the character check below.
	bool bValid = !Name.IsEmpty() && Port.Len() <= 5 && (Colon <= 0 || !Port.IsEmpty());
	for (const TCHAR Char : Port)
	{
		bValid &= Char >= TEXT('0') && Char <= TEXT('9');
	}
	for (const TCHAR Char : Name)
	{
		const bool bPlain = (Char >= TEXT('a') && Char <= TEXT('z')) || (Char >= TEXT('A') && Char <= TEXT('Z')) || (Char >= TEXT('0') && Char <= TEXT('9'))
			|| Char == TEXT('.') || Char == TEXT('-');
		bValid &= bPlain || (bBracketed && (Char == TEXT('[') || Char == TEXT(']') || Char == TEXT(':')));
	}
	if (!bValid)
	{
		UE_LOG(LogVornicAiModels, Warning, TEXT("OpenAiApiHost is not a host with an optional port; the official service is used"));
		return Official;
	}
	return Host;
}

// The scheme is fixed, so a custom host has to speak HTTPS as well.
FString VornicAi::OpenAiBaseUrl()
{
	return TEXT("https://") + OpenAiApiHost();
}

FString VornicAi::DefaultChatURL()
{
	return OpenAiBaseUrl() + TEXT("/v1/chat/completions");
}

// Pinned means chosen at the console, by override or by the legacy switch, and not by the scene.
bool VornicAi::IsChatModelPinned()
{
	return !Trimmed(CVarChatModel).IsEmpty() || LegacyOn();
}

// The scene's model takes the place of the current value in Resolve. An empty result means that no
// model is known, which happens only for a service other than the configured host.
FString VornicAi::ResolveChatModel(const FString& SceneModel, const FString& ChatURL)
{
	const FString Model = Resolve(CVarChatModel, SceneModel, RetiringChatModel);
	const bool bDefaultService = ChatURL.Contains(OpenAiApiHost(), ESearchCase::IgnoreCase);
	if (!Model.TrimStartAndEnd().IsEmpty())
	{
		// Comes before the retired check so that a console choice is sent as given: "gpt-4o" set
		// as an override stays, while the same name from a scene is replaced.
		if (IsChatModelPinned() || !CVarGuardRetiredModels.GetValueOnAnyThread())
		{
			return Model;
		}
		// Other services may still offer a model under such a name, so it is replaced only on the
		// configured host.
		if (bDefaultService && IsRetiredChatModel(Model))
		{
			Notice(9740, FString::Printf(TEXT("AI: chat model '%s' is retired - using '%s'"), *Model, DefaultChatModel));
			return DefaultChatModel;
		}
		return Model;
	}
	if (bDefaultService)
	{
		return DefaultChatModel;
	}
	Notice(9742, TEXT("AI: no chat model set - this agent is not on OpenAI, so the scene has to name one"));
	return FString();
}

bool VornicAi::IsRetiredChatModel(const FString& Model)
{
	const FString Name = Model.TrimStartAndEnd().ToLower();
	if (Name.IsEmpty())
	{
		return false;
	}
	// Matched whole, because as a prefix it would also catch "gpt-4.1", which the legacy switch
	// relies on.
	if (Name == TEXT("gpt-4"))
	{
		return true;
	}
	// Kept in lower case, since the name is lowered and the comparison is case-sensitive.
	// "gpt-4-turbo" falls under "gpt-4-" and "gpt-4o-mini" under "gpt-4o".
	static const TCHAR* const Prefixes[] = {TEXT("text-davinci"), TEXT("text-curie"), TEXT("text-babbage"), TEXT("text-ada"), TEXT("code-davinci"),
		TEXT("code-cushman"), TEXT("davinci"), TEXT("curie"), TEXT("babbage"), TEXT("ada"), TEXT("gpt-3"), TEXT("gpt-4-"), TEXT("gpt-4o")};
	for (const TCHAR* Prefix : Prefixes)
	{
		if (Name.StartsWith(Prefix, ESearchCase::CaseSensitive))
		{
			return true;
		}
	}
	return false;
}

// An empty result is shown as "(not sent)" by ActiveModelLines, whereas "none" is a real value. An
// override also applies on the legacy stack, which otherwise has no effort.
FString VornicAi::ResolveReasoningEffort(const FString& Current)
{
	const FString Value = Trimmed(CVarReasoningEffort);
	if (!Value.IsEmpty())
	{
		return Value;
	}
	return LegacyOn() ? FString() : Current;
}

FString VornicAi::ResolveSttModel()
{
	return Resolve(CVarSttModel, TEXT("gpt-transcribe"), TEXT("whisper-1"));
}

FString VornicAi::ResolveSpeechModel(const FString& Current)
{
	return Resolve(CVarSpeechModel, Current, TEXT("tts-1"));
}

FString VornicAi::ResolveRealtimeTranscribeModel()
{
	return Resolve(CVarRealtimeTranscribeModel, TEXT("gpt-live-transcribe"), TEXT("gpt-4o-mini-transcribe"));
}

// The leading slashes tie the match to the start of the host, so a host that merely ends in
// "localhost" does not count.
bool VornicAi::IsLocalEndpoint(const FString& URL)
{
	const FString Lower = URL.ToLower();
	for (const TCHAR* Host : {TEXT("//localhost"), TEXT("//127.0.0.1"), TEXT("//0.0.0.0"), TEXT("//[::1]")})
	{
		if (Lower.Contains(Host, ESearchCase::CaseSensitive))
		{
			return true;
		}
	}
	return false;
}

VornicAi::FChatFailure VornicAi::DescribeChatFailure(int32 Status, const FString& Body)
{
	FChatFailure Failure;
	// Status 404 gives "AI-404"; zero and negative values both give "AI-000".
	Failure.Code = FString::Printf(TEXT("AI-%03d"), FMath::Max(Status, 0));
	const FString B = Body.ToLower();
	// These two phrases are enough alone. The looser ones below, such as "not found", count only
	// if the body also mentions a model, as they could mean a wrong path.
	bool bModelProblem = B.Contains(TEXT("model_not_found")) || B.Contains(TEXT("no endpoints found"));
	if (!bModelProblem && B.Contains(TEXT("model")))
	{
		for (const TCHAR* Phrase : {TEXT("not found"), TEXT("does not exist"), TEXT("no longer available"), TEXT("is not supported"), TEXT("invalid model"),
				 TEXT("must provide a model"), TEXT("has ended"), TEXT("deprecated"), TEXT("retired"), TEXT("no longer supported")})
		{
			if (B.Contains(Phrase))
			{
				bModelProblem = true;
				break;
			}
		}
	}
	// The order decides the message. A rejected key wins over whatever the body says about models,
	// and the model test precedes the plain 404: a 404 saying that the model does not exist is
	// reported as a model problem, not as a wrong address.
	if (Status == 401 || Status == 403)
	{
		Failure.Message = TEXT("The AI assistant's access key was rejected.");
	}
	else if (Status == 429)
	{
		Failure.Message = TEXT("The AI assistant is over its usage limit.");
		Failure.bTransient = true;
	}
	else if (Status < 1 || Status >= 500)
	{
		Failure.Message = TEXT("The AI service is unavailable.");
		Failure.bTransient = true;
	}
	else if (bModelProblem)
	{
		Failure.Message = TEXT("The AI assistant's model is no longer available.");
	}
	else if (Status == 404)
	{
		Failure.Message = TEXT("The AI assistant could not be reached at its configured address.");
	}
	else
	{
		Failure.Message = TEXT("The AI assistant could not handle that request.");
	}
	return Failure;
}

TArray<FString> VornicAi::ActiveModelLines()
{
	TArray<FString> Lines;
	Lines.Add(FString::Printf(TEXT("AI models - vornic.ai.LegacyModels = %s"), LegacyOn() ? TEXT("1, the retiring stack") : TEXT("0, the current stack")));
	// The variable's name is appended only when its override is set, which shows why a value
	// differs from the stack's.
	auto Line = [&Lines](const TCHAR* Label, const FString& Value, const TAutoConsoleVariable<FString>& Override, const TCHAR* Name) {
		const FString Shown = Value.IsEmpty() ? FString(TEXT("(not sent)")) : Value;
		Lines.Add(Trimmed(Override).IsEmpty() ? FString::Printf(TEXT("%s = %s"), Label, *Shown) : FString::Printf(TEXT("%s = %s   [%s]"), Label, *Shown, Name));
	};
	// The inputs here are fixed, so a scene or agent that passes its own model can end up with
	// another one than printed.
	Line(TEXT("chat"), ResolveChatModel(DefaultChatModel, VornicAi::DefaultChatURL()), CVarChatModel, TEXT("vornic.ai.ChatModel"));
	Line(TEXT("reasoning effort"), ResolveReasoningEffort(TEXT("none")), CVarReasoningEffort, TEXT("vornic.ai.ReasoningEffort"));
	Line(TEXT("speech to text"), ResolveSttModel(), CVarSttModel, TEXT("vornic.ai.SttModel"));
	Line(TEXT("text to speech"), ResolveSpeechModel(TEXT("gpt-realtime-2.1-mini")), CVarSpeechModel, TEXT("vornic.ai.SpeechModel"));
	Line(TEXT("realtime transcribe"), ResolveRealtimeTranscribeModel(), CVarRealtimeTranscribeModel, TEXT("vornic.ai.RealtimeTranscribeModel"));
	Lines.Add(TEXT("realtime voice = set per agent (SetRealtimeModel), not on the stack flag"));
	return Lines;
}
