// The library above, which may call the one below.
namespace layers_fixture {

int lowerAnswer();

int upperAnswer() { return 41; }

int upperTotal() { return lowerAnswer() + upperAnswer(); }

}  // namespace layers_fixture
