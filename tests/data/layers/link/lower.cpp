// A file of the lower library that calls into the library above it through a declaration of its own:
// the call the link check must refuse.
namespace layers_fixture {

int upperAnswer();

int lowerAnswer() { return upperAnswer() + 1; }

}  // namespace layers_fixture
