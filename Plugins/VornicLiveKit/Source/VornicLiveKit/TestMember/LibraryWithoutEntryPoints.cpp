// A shared library that opens but exports none of the voice library's entry points: the tests install
// it under the voice library's name to stand for a wrong or truncated build.
extern "C" __attribute__((visibility("default"))) int VornicNotTheVoiceLibrary()
{
	return 1;
}
