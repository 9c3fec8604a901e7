/*
 * Recognises speech with Vosk and shares loaded models between sessions. Module startup registers
 * a recogniser that creates sessions; a session's thread runs RunRecognition, which feeds queued
 * audio to Vosk and turns the JSON answers into queued results. Models sit in a static map,
 * counted by reference under VoskModelsMutex. ModelLock guards a session's model fields and last
 * result, and is taken before VoskModelsMutex where both are needed. A recogniser is freed before
 * its model is released.
 */
#include "VavuveRoVedeVosk.h"

#include "Async/Async.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "VavuveRoVedeFunctionLibrary.h"
#include "VavuveRoVedeModule.h"
#include "vosk_api.h"

DEFINE_LOG_CATEGORY_STATIC(LogVavuveRoVedeVosk, Log, All);

IMPLEMENT_MODULE_WITH_DEPENDENCIES(FVavuveRoVedeVoskModule, VavuveRoVedeVosk, TEXT("VavuveRoVede"))

bool FVavuveRoVedeVoskModule::VoskDllLoaded = false;
// Keyed by model name alone: while an entry exists, a request with the same name gets that model
// whatever path it passes. Each entry has a count of at least 1, and access needs VoskModelsMutex.
TMap<FName, FVoskModelHolder> FVavuveRoVedeVoskSession::LoadedVoskModels;
FCriticalSection FVavuveRoVedeVoskSession::VoskModelsMutex;

namespace
{
	const FName VoskName(TEXT("Vosk"));
	// Used both to create the recogniser and to convert the audio; the two must agree.
	constexpr float RecognizerSampleRate = 16000.0f;
	// A session without a model looks again this often.
	constexpr double IdleWaitSeconds = 0.5;
	// A running session with nothing to hear waits this long for audio between checks.
	constexpr double AudioWaitSeconds = 0.1;

	// Every entry point first makes sure the module has started.
	bool EnsureVoskLoaded()
	{
		if (!FVavuveRoVedeVoskModule::VoskDllLoaded)
		{
			// Loading the module runs StartupModule, which sets the flag read again below.
			FModuleManager::Get().LoadModule(TEXT("VavuveRoVedeVosk"));
		}
		return FVavuveRoVedeVoskModule::VoskDllLoaded;
	}

	// Copies the text at once, since Vosk owns the returned string and may replace it on the next
	// call to the recogniser.
	FString Utf8Answer(const char* Json) { return Json ? FString(UTF8_TO_TCHAR(Json)) : FString(); }
}

void FVavuveRoVedeVoskModule::StartupModule()
{
	VoskDllLoaded = true;
	Recognizer = MakeShared<FVavuveRoVedeVoskRecognizer, ESPMode::ThreadSafe>();
	FVavuveRoVedeModule& Speech = FVavuveRoVedeModule::Get();
	const FName Name = Recognizer->GetRecognizerName();
	// A recogniser already registered under this name is kept.
	if (!Speech.Recognizers.Contains(Name))
	{
		Speech.Recognizers.Add(Name, Recognizer);
	}
}

void FVavuveRoVedeVoskModule::ShutdownModule()
{
	Recognizer.Reset();
	VoskDllLoaded = false;
}

FName FVavuveRoVedeVoskRecognizer::GetRecognizerName() const
{
	return VoskName;
}

TUniquePtr<FVavuveRoVedeSession> FVavuveRoVedeVoskRecognizer::CreateSession(const FName& Locale, const FString& ModelPath)
{
	if (!EnsureVoskLoaded())
	{
		return nullptr;
	}
	TUniquePtr<FVavuveRoVedeSession> Session = MakeUnique<FVavuveRoVedeVoskSession>();
	// Without a locale or a path the session is still returned; it idles until it is given a
	// model.
	if (!Locale.IsNone() && !ModelPath.IsEmpty())
	{
		Session->SetModel(Locale, ModelPath);
	}
	return Session;
}

FVavuveRoVedeVoskSession::FVavuveRoVedeVoskSession()
	: FVavuveRoVedeSession(VoskName)
{
}

FVavuveRoVedeVoskSession::~FVavuveRoVedeVoskSession()
{
	// The thread calls CleanupRecognition last: it must end while this object is whole.
	StopAndWait();
	// CleanupRecognition clears both pointers, so this runs only when the thread has not done it.
	if (Recognizer || Model)
	{
		CleanupRecognition();
	}
}

// Each non-null return counts as one reference and needs one DereferenceVoskModel with the same
// name. A failed load leaves no entry, so a later call tries again.
VoskModel* FVavuveRoVedeVoskSession::ReferenceVoskModel(const FName& InModelName, const FString& InModelPath)
{
	if (!EnsureVoskLoaded())
	{
		return nullptr;
	}
	FScopeLock Lock(&VoskModelsMutex);
	if (FVoskModelHolder* Holder = LoadedVoskModels.Find(InModelName))
	{
		++Holder->RefCount;
		return Holder->Model;
	}
	// Loaded under the lock, so that a second session of the model waits for this load.
	VoskModel* Loaded = vosk_model_new(TCHAR_TO_UTF8(*InModelPath));
	if (!Loaded)
	{
		UE_LOG(LogVavuveRoVedeVosk, Warning, TEXT("No speech model could be loaded for %s"), *InModelName.ToString());
		return nullptr;
	}
	LoadedVoskModels.Add(InModelName, FVoskModelHolder{Loaded, 1});
	const FName Announced = InModelName;
	// Sent only for a real load, not for a shared one. The name is captured by value because the
	// task may run after this call has returned.
	AsyncTask(ENamedThreads::GameThread, [Announced]() { FVavuveRoVedeSession::ModelLoadingComplete.Broadcast(Announced); });
	return Loaded;
}

void FVavuveRoVedeVoskSession::DereferenceVoskModel(const FName& InModelName)
{
	FScopeLock Lock(&VoskModelsMutex);
	FVoskModelHolder* Holder = LoadedVoskModels.Find(InModelName);
	if (!Holder)
	{
		return;
	}
	// With two sessions on a model, the first release takes the count from 2 to 1 and keeps it;
	// the second reaches 0 and frees it. The free comes before Remove, which destroys what Holder
	// points to.
	if (--Holder->RefCount <= 0)
	{
		vosk_model_free(Holder->Model);
		LoadedVoskModels.Remove(InModelName);
	}
}

int32 FVavuveRoVedeVoskSession::GetModelRefCount(const FName& InModelName)
{
	FScopeLock Lock(&VoskModelsMutex);
	const FVoskModelHolder* Holder = LoadedVoskModels.Find(InModelName);
	return Holder ? Holder->RefCount : 0;
}

// The caller holds ModelLock and has already freed the recogniser. LoadedModelName is used because
// ModelName may already name the next model.
void FVavuveRoVedeVoskSession::ReleaseModel()
{
	if (Model)
	{
		Model = nullptr;
		DereferenceVoskModel(LoadedModelName);
	}
	LoadedModelName = NAME_None;
}

// One pass of the session's thread: apply a model change, make sure there is a recogniser, drain
// the audio, then finish the utterance if listening has stopped. It returns true on every path, so
// a missing model means waiting and not the end of the thread.
bool FVavuveRoVedeVoskSession::RunRecognition()
{
	// Reading and clearing in one step means a change made after this point is seen by a later
	// pass.
	if (bModelChanged.exchange(0) != 0)
	{
		vosk_recognizer_free(Recognizer);
		Recognizer = nullptr;
		FScopeLock Lock(&ModelLock);
		// Setting the same model name again keeps the model and only renews the recogniser.
		if (Model && LoadedModelName != ModelName)
		{
			ReleaseModel();
		}
	}
	if (!Recognizer)
	{
		{
			FScopeLock Lock(&ModelLock);
			if (!Model && !ModelName.IsNone() && !ModelPath.IsEmpty())
			{
				Model = ReferenceVoskModel(ModelName, ModelPath);
				if (Model)
				{
					LoadedModelName = ModelName;
				}
				else
				{
					// A missing or unreadable folder: idle until a new model is set.
					ModelName = NAME_None;
					ModelPath.Empty();
				}
			}
			if (Model)
			{
				Recognizer = vosk_recognizer_new(Model, RecognizerSampleRate);
			}
		}
		if (!Recognizer)
		{
			WaitForWork(IdleWaitSeconds);
			return true;
		}
	}

	bool bHeardAudio = false;
	FSessionAudioBuffer Chunk;
	while (TakeAudio(Chunk))
	{
		bHeardAudio = true;
		bAudioSinceFinal = true;
		const TArrayView<float> Samples = UVavuveRoVedeFunctionLibrary::ConvertAudioBufferToVoiceAPIRequirement(Chunk, MonoScratch, ResampleScratch, RecognizerSampleRate);
		const int Accepted = vosk_recognizer_accept_waveform_f(Recognizer, Samples.GetData(), Samples.Num());
		++ProcessedChunks;
		// Vosk failed on this chunk, so there is no answer to read; the chunk still counts as
		// processed.
		if (Accepted < 0)
		{
			continue;
		}
		// An utterance that ended with this chunk is answered by the recogniser's result: the final
		// result call would end the utterance a second time and answer an empty one.
		const FString Answer = Utf8Answer(Accepted == 1 ? vosk_recognizer_result(Recognizer) : vosk_recognizer_partial_result(Recognizer));
		FSessionRecognitionResult Batch;
		if (!Answer.IsEmpty() && VoskSession::ParseJson(Answer, Batch.Results))
		{
			{
				FScopeLock Lock(&ModelLock);
				// ParseJson returned true, so there is at least one result. The copy is taken
				// before Batch is moved away, and the lock is released before listeners are
				// called.
				LastResult = Batch.Results[0];
			}
			QueueResults(MoveTemp(Batch));
			// Called after queueing, so a listener finds the results waiting.
			OnResultsAvailable.ExecuteIfBound();
		}
		if (bModelChanged.load() != 0)
		{
			// The rest of the queue belongs to the new recogniser.
			return true;
		}
	}
	// The flag lets the final result be asked for once after speech, not on every idle pass while
	// listening is off.
	if (bAudioSinceFinal && bListening.load() == 0)
	{
		// The user stopped speaking: the utterance ends now.
		FSessionRecognitionResult Batch;
		if (VoskSession::ParseJson(Utf8Answer(vosk_recognizer_final_result(Recognizer)), Batch.Results))
		{
			QueueResults(MoveTemp(Batch));
		}
		bAudioSinceFinal = false;
	}
	if (!bHeardAudio)
	{
		// Nothing to hear: wait for audio, a change of listening or model, or a stop.
		WaitForWork(AudioWaitSeconds);
	}
	return true;
}

void FVavuveRoVedeVoskSession::CleanupRecognition()
{
	vosk_recognizer_free(Recognizer);
	Recognizer = nullptr;
	FScopeLock Lock(&ModelLock);
	ReleaseModel();
}

// Reads one answer or one alternative. On false, Out may be partly filled, so the caller must
// discard it.
bool VoskSession::GetResult(const TSharedPtr<FJsonObject>& Object, FSTLSpeechResult& Out)
{
	Out.Clear();
	if (!Object.IsValid())
	{
		return false;
	}
	double Confidence = 0.0;
	if (Object->HasTypedField<EJson::Number>(TEXT("confidence")) && Object->TryGetNumberField(TEXT("confidence"), Confidence))
	{
		Out.Confidence = static_cast<float>(Confidence);
	}
	// {"text": "turn left"} gives a final result and {"partial": "turn"} a partial one; if both
	// are present, text wins.
	if (Object->HasTypedField<EJson::String>(TEXT("text")))
	{
		Out.Sentence = Object->GetStringField(TEXT("text"));
		Out.Type = ESTLResultType::Final;
	}
	else if (Object->HasTypedField<EJson::String>(TEXT("partial")))
	{
		Out.Sentence = Object->GetStringField(TEXT("partial"));
		Out.Type = ESTLResultType::Partial;
	}
	else
	{
		return false;
	}
	// Silence is answered with an empty text, which is not reported as a result.
	if (Out.Sentence.IsEmpty())
	{
		return false;
	}
	const TArray<TSharedPtr<FJsonValue>>* WordObjects = nullptr;
	if (Object->HasTypedField<EJson::Array>(TEXT("result")) && Object->TryGetArrayField(TEXT("result"), WordObjects))
	{
		for (const TSharedPtr<FJsonValue>& Value : *WordObjects)
		{
			const TSharedPtr<FJsonObject>* WordObject = nullptr;
			if (!Value.IsValid() || !Value->TryGetObject(WordObject) || !WordObject || !WordObject->IsValid())
			{
				continue;
			}
			const FJsonObject& Word = **WordObject;
			// An entry needs word, start and end to count, though only the word is kept; an
			// incomplete one is skipped and the rest still used.
			if (!Word.HasTypedField<EJson::String>(TEXT("word")) || !Word.HasTypedField<EJson::Number>(TEXT("start"))
				|| !Word.HasTypedField<EJson::Number>(TEXT("end")))
			{
				continue;
			}
			Out.AppendWord(Word.GetStringField(TEXT("word")));
		}
	}
	else
	{
		TArray<FString> Pieces;
		// Without a word list the sentence is split at spaces; true drops empty pieces, so a
		// double space adds no empty word.
		Out.Sentence.ParseIntoArray(Pieces, TEXT(" "), true);
		for (const FString& Piece : Pieces)
		{
			Out.AppendWord(Piece);
		}
	}
	return true;
}

// Appends to Out and returns whether Out holds anything, so callers pass an empty array.
bool VoskSession::ParseJson(const FString& Json, TArray<FSTLSpeechResult>& Out)
{
	TSharedPtr<FJsonObject> Object;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), Object) || !Object.IsValid())
	{
		return false;
	}
	const TArray<TSharedPtr<FJsonValue>>* Alternatives = nullptr;
	if (Object->HasTypedField<EJson::Array>(TEXT("alternatives")) && Object->TryGetArrayField(TEXT("alternatives"), Alternatives))
	{
		for (const TSharedPtr<FJsonValue>& Value : *Alternatives)
		{
			const TSharedPtr<FJsonObject>* Alternative = nullptr;
			FSTLSpeechResult Work;
			// Alternatives without usable text are left out; if none remains, the answer yields no
			// result.
			if (Value.IsValid() && Value->TryGetObject(Alternative) && Alternative && GetResult(*Alternative, Work))
			{
				Out.Add(Work);
			}
		}
	}
	else
	{
		FSTLSpeechResult Work;
		if (GetResult(Object, Work))
		{
			Out.Add(Work);
		}
	}
	return Out.Num() > 0;
}
