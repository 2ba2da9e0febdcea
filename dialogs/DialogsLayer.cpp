// Dialog units live beside this file, one per dialog.
