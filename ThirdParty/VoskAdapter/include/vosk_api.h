/* The on-device recogniser's library calls: models loaded from a folder, recognisers at a sample
 * rate, float samples in the 16-bit value range, JSON answers owned by the recogniser (valid until
 * the next call on it). Plain C, any thread; one recogniser is used by one thread at a time. */
#ifndef VORNIC_VOSK_API_H
#define VORNIC_VOSK_API_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VoskModel VoskModel;
typedef struct VoskRecognizer VoskRecognizer;

/* Null when the folder is missing or does not hold a usable model. */
VoskModel* vosk_model_new(const char* model_path);
void vosk_model_free(VoskModel* model);

/* Null for a null model or a sample rate the model cannot take. */
VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate);
void vosk_recognizer_free(VoskRecognizer* recognizer);

/* 1 when an utterance ended with this audio (its answer is vosk_recognizer_result), 0 while it goes
 * on, negative on an error. */
int vosk_recognizer_accept_waveform_f(VoskRecognizer* recognizer, const float* data, int length);

const char* vosk_recognizer_result(VoskRecognizer* recognizer);
const char* vosk_recognizer_partial_result(VoskRecognizer* recognizer);
/* Ends the utterance in progress and returns its answer; the next audio starts a new one. */
const char* vosk_recognizer_final_result(VoskRecognizer* recognizer);

#ifdef __cplusplus
}
#endif

#endif
