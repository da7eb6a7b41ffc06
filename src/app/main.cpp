// Korvelin: evaluation of membrane conductance measurements.
#include "app/application.h"
#include "output/output_registry.h"

int main(int argc, char** argv) {
    // A window ended by a signal while it saves leaves no temporary file behind.
    korvelin::UndoPendingOutputsOnSignals();
    return korvelin::RunKorvelin(argc, argv);
}
